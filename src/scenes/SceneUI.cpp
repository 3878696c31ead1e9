#include "scenes/SceneUI.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "game/menu/ButtonOnClickBounce.h"

void addPressBounce(engine::Button& button) {
    auto* feedback = button.gameObject()->AddComponent<ButtonOnClickBounce>();
    feedback->power = {0.12f, 0.12f, 0};
    feedback->duration = 0.35f;
}
