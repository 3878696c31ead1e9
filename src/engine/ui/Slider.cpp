/*
 * Turns pointer positions and direct calls into one constrained value. A press or drag becomes a
 * fraction of the rectangle's width, which SetNormalizedValue maps onto the range. Every setter
 * ends in apply, the one place that stores the value and raises the event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::NormalizedValue() const {
    // An empty range would otherwise divide by zero.
    if (maxValue == minValue)
        return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetRange(float min, float max) {
    minValue = min;
    maxValue = max;
    apply(value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers = whole;
    apply(value, true);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Lerp(minValue, maxValue, Clamp01(t)));
}

float Slider::constrain(float v) const {
    // The range may be given reversed, but std::clamp needs its bounds in order. With whole
    // numbers and a range of 0.6 to 2.6, 2.6 rounds to 3 and is clamped back to 2.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // A range holding no whole number leaves the value unrounded rather than outside the range.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi))
        v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::apply(float v, bool notify) {
    v = constrain(v);
    if (v == value)
        return;
    // Stored before the event, so listeners that read Value() see the new one.
    value = v;
    if (notify)
        onValueChanged.Invoke(value);
}

void Slider::setFromPointer(Vec2 canvasPoint) {
    Rect r = RectTransform::WorldRectOf(*gameObject());
    if (r.width <= 0)
        return;
    float t = Clamp01((canvasPoint.x - r.x) / r.width);
    if (direction == SliderDirection::RightToLeft)
        t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& event) {
    if (IsInteractable())
        setFromPointer(event.position);
}

void Slider::OnDrag(const PointerEvent& event) {
    if (IsInteractable())
        setFromPointer(event.position);
}

}  // namespace engine
