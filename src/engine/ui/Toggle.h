#pragma once
// An on/off control: a click flips it while it is interactable, and every change raises
// onValueChanged. Groups of mutually exclusive toggles are not supported; wire those in the scene.

#include "engine/Event.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn = value; }

    void OnPointerClick(const PointerEvent& event) override;

private:
    bool isOn = false;
};

}  // namespace engine
