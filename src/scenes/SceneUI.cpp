/*
 * Small helpers for screens built in code, resting on the shared makeLabel and on the engine's UI
 * builders. They set up an object and return it or its component, and keep no state.
 */
#include "scenes/SceneUI.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuilders.h"
#include "game/menu/ButtonOnClickBounce.h"

void addPressBounce(engine::Button& button) {
    // Adds a new component at each call, so call it once per button.
    auto* feedback = button.gameObject()->AddComponent<ButtonOnClickBounce>();
    feedback->power = {0.12f, 0.12f, 0};
    feedback->duration = 0.35f;
}

engine::RichTextLabel* addLabel(engine::Engine& engine, engine::GameObject* parent, const std::string& name,
                                engine::Rect rect, const std::string& text, float size, engine::Color color) {
    engine::RichTextLabel* label = makeLabel(engine, name, parent, rect, size, color);
    label->SetText(text);
    return label;
}

engine::GameObject* anchoredObject(engine::Engine& engine, const std::string& name,
                                   engine::GameObject* parent, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                   engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size) {
    engine::GameObject* object = engine::CreateUIObject(engine, name, parent);
    // Relies on CreateUIObject giving the object a RectTransform, as the pointer is used
    // unchecked.
    engine::RectTransform* rect = rectOf(object);
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return object;
}

// The object must not be null; the result is null if it has no RectTransform.
engine::RectTransform* rectOf(engine::GameObject* object) {
    return object->GetComponent<engine::RectTransform>();
}
