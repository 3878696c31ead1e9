#pragma once
// A pressable control: a click on it raises onClick while it is interactable. The pointer finds it
// through a graphic on its object or on a child; a button without one cannot be clicked. It does not
// change its look on press; feedback is wired in the scene.

#include "engine/Event.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEvent& event) override;
};

}  // namespace engine
