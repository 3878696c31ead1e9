/*
 * Keeps a table of declared controls per scene, and turns a control that was found by name into
 * queued pointer events. The table is only a listing: Declare fills it and All copies it out,
 * while the Find functions search the engine's objects and never consult it. Press and Slide each
 * work out a point on the control and pass it to pressAt, which queues the events.
 */
#include "scenes/SceneButtons.h"

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/InputDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace SceneButtons {

namespace {

std::map<std::string, std::vector<DeclaredButton>>& declared() {
    static std::map<std::string, std::vector<DeclaredButton>> table;
    return table;
}

// A hit may land on a child of the control, such as its label, so the parents are searched too;
// the object itself counts.
bool isWithin(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (; object; object = object->Parent())
        if (object == ancestor)
            return true;
    return false;
}

// A press and a release at that point; whether `target` itself is what they land on now.
bool pressAt(engine::Engine& engine, engine::Vec2 point, engine::Selectable& target) {
    engine::InputDispatcher& input = engine.Input();
    // Tested before the events are queued, and they are queued even when the answer will be false.
    const engine::Graphic* hit = input.HitTest(point);
    input.QueuePointerDown(point);
    input.QueuePointerUp(point);
    return hit && isWithin(hit->gameObject(), target.gameObject()) && target.IsInteractable();
}

template <class T>
T* findNamed(engine::Engine& engine, std::string_view name) {
    for (T* control : engine.FindObjectsOfType<T>())
        if (control->gameObject()->Name() == name)
            return control;
    return nullptr;
}

}  // namespace

void Declare(const std::string& scene, std::vector<DeclaredButton> buttons) {
    declared()[scene] = std::move(buttons);
}

std::vector<std::pair<std::string, std::vector<DeclaredButton>>> All() {
    return {declared().begin(), declared().end()};
}

engine::Button* Find(engine::Engine& engine, std::string_view name) {
    return findNamed<engine::Button>(engine, name);
}

engine::Selectable* FindPressable(engine::Engine& engine, std::string_view name) {
    if (engine::Button* button = Find(engine, name))
        return button;
    return findNamed<engine::Toggle>(engine, name);
}

bool Press(engine::Engine& engine, engine::Selectable& button) {
    const engine::Rect rect = engine::RectTransform::WorldRectOf(*button.gameObject());
    return pressAt(engine, rect.Center(), button);
}

engine::Slider* FindSlider(engine::Engine& engine, std::string_view name) {
    return findNamed<engine::Slider>(engine, name);
}

bool Slide(engine::Engine& engine, engine::Slider& slider, float value) {
    const engine::Rect rect = engine::RectTransform::WorldRectOf(*slider.gameObject());
    // std::clamp needs its lower bound first, and a slider's minimum may exceed its maximum.
    const float lo = std::min(slider.MinValue(), slider.MaxValue());
    const float hi = std::max(slider.MinValue(), slider.MaxValue());
    const float range = slider.MaxValue() - slider.MinValue();
    // From 10 down to 0, a value of 4 gives (4 - 10) / -10 = 0.6; an empty range gives 0 instead
    // of dividing by zero.
    float t = range == 0 ? 0 : (std::clamp(value, lo, hi) - slider.MinValue()) / range;
    if (slider.direction == engine::SliderDirection::RightToLeft)
        t = 1 - t;
    return pressAt(engine, {rect.x + t * rect.width, rect.y + rect.height / 2}, slider);
}

}  // namespace SceneButtons
