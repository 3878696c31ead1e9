#pragma once
// Gives the button on its object a springy punch of its scale on every click, always from the scale
// it had when first enabled, so that quick clicks never leave it grown or shrunk.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Button;
}

class ButtonOnClickBounce : public engine::Component {
public:
    // Scene configuration: the scale displacement of the punch, its length in seconds, how many times
    // it swings and how far it swings back past the rest scale (0 to 1).
    engine::Vec3 power{0.1f, 0.1f, 0};
    float duration = 0.3f;
    int vibrato = 10;
    float elasticity = 0.1f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void onClick();

    engine::Handle<engine::Button> button;
    engine::Vec3 originalScale = engine::Vec3::One();
    bool tookScale = false;
    engine::ListenerId clickListener = 0;
};
