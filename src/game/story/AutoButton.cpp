/*
 * Finds the image on its own object when it wakes, then recolours it every frame from
 * system->Auto.
 */
#include "game/story/AutoButton.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "game/story/DialogueSystem.h"

void AutoButton::Awake() {
    image = gameObject()->GetComponent<engine::Image>();
}

void AutoButton::Update() {
    if (!image || !system)
        return;
    image->color = system->Auto ? dimmed : lighten;
}
