/*
 * Keeps a table of button names per scene for listing, and separately finds and presses live
 * buttons. The two halves do not check each other: a declared name may have no button at the
 * moment, and an undeclared button can still be found.
 */
#include "scenes/SceneButtons.h"

#include <map>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/InputDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace SceneButtons {

namespace {

std::map<std::string, std::vector<DeclaredButton>>& declared() {
    static std::map<std::string, std::vector<DeclaredButton>> table;
    return table;
}

bool isWithin(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (; object; object = object->Parent())
        if (object == ancestor)
            return true;
    return false;
}

}  // namespace

void Declare(const std::string& scene, std::vector<DeclaredButton> buttons) {
    declared()[scene] = std::move(buttons);
}

std::vector<std::pair<std::string, std::vector<DeclaredButton>>> All() {
    return {declared().begin(), declared().end()};
}

// Names are compared exactly, so a family name ending in "*" finds no numbered member. With
// duplicate names the engine's first one wins.
engine::Button* Find(engine::Engine& engine, std::string_view name) {
    for (engine::Button* button : engine.FindObjectsOfType<engine::Button>())
        if (button->gameObject()->Name() == name)
            return button;
    return nullptr;
}

bool Press(engine::Engine& engine, engine::Button& button) {
    const engine::Rect rect = engine::RectTransform::WorldRectOf(*button.gameObject());
    const engine::Vec2 middle{rect.x + rect.width / 2, rect.y + rect.height / 2};
    engine::InputDispatcher& input = engine.Input();
    const engine::Graphic* hit = input.HitTest(middle);
    input.QueuePointerDown(middle);
    input.QueuePointerUp(middle);
    // The press is queued whatever this returns. A hit on a child of the button counts as the
    // button; no hit gives false.
    return hit && isWithin(hit->gameObject(), button.gameObject()) && button.IsInteractable();
}

}  // namespace SceneButtons
