#pragma once
// The base of the controls a player presses (buttons, toggles, sliders, input fields): the interactable
// switch, combined with the component's state and the fade groups above. It receives no events itself;
// each control implements the handler interfaces it needs.

#include "engine/Component.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;

    // Interactable, enabled on an active object, and under fade groups that are interactable.
    bool IsInteractable() const;
};

}  // namespace engine
