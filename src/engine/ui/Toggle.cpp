/*
 * Holds an on/off state that is stored before listeners run, so they read the new one.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool value) {
    if (isOn == value)
        return;
    isOn = value;
    onValueChanged.Invoke(isOn);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable())
        SetIsOn(!isOn);
}

}  // namespace engine
