#pragma once
// A value control along its rectangle's width: pressing or dragging on it sets the value from the
// pointer's x, and every change raises onValueChanged. It follows the pointer from the first pixel (no
// drag threshold). It has no handle or fill of its own to move; the scene shows the value.

#include "engine/Event.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft };

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    SliderDirection direction = SliderDirection::LeftToRight;
    Event<float> onValueChanged;

    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    bool WholeNumbers() const { return wholeNumbers; }
    float Value() const { return value; }
    // 0 at the minimum, 1 at the maximum.
    float NormalizedValue() const;

    // The current value is brought into the new range, which may raise onValueChanged.
    void SetRange(float min, float max);
    void SetWholeNumbers(bool whole);
    // Clamps to the range (and rounds with whole numbers); raises onValueChanged when the value changes.
    void SetValue(float v) { apply(v, true); }
    void SetValueWithoutNotify(float v) { apply(v, false); }
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    bool UsesDragThreshold() const override { return false; }

private:
    float constrain(float v) const;
    void apply(float v, bool notify);
    void setFromPointer(Vec2 canvasPoint);

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
};

}  // namespace engine
