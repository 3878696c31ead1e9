/*
 * Checks interactability as the click arrives; a refused click is dropped, not deferred.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable())
        onClick.Invoke();
}

}  // namespace engine
