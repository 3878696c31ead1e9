#pragma once
// The menu's affinity bar: fades in and fills to one character's share of all the points the
// dictionaries can give, easing over FillDuration. It only shows the share; scoring is Affinity's. A
// book whose dictionaries give no points at all shows an empty bar rather than an undefined share.

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class FadeGroup;
class Image;
}  // namespace engine

class AffinityBar : public engine::Component {
public:
    static constexpr float FadeInSeconds = 0.5f;
    static constexpr float FadeOutSeconds = 0.2f;

    engine::Handle<engine::Image> BarFill;
    // Taken from the bar's own object when it wakes.
    engine::Handle<engine::FadeGroup> fadeGroup;
    float FillDuration = 2;

    // Evaluates affinity, fades the bar in when it is active, empties the fill at once and fills it to
    // the slot's share.
    void Show(int index);
    void Hide();
    // Eases the fill to `amount`, but only while the fill image is active and enabled.
    void SetFillPercentage(float amount);
    float Percent() const { return percent; }

protected:
    void Awake() override;
    // Fills to the last share again whenever the bar comes back on screen.
    void OnEnable() override;

private:
    float percent = 0;
};
