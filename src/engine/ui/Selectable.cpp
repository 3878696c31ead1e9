/*
 * Asks the cheap questions first: the fade groups are consulted only for an enabled, active
 * control.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/FadeGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && FadeGroup::InteractableAt(*gameObject());
}

}  // namespace engine
