#include "game/stage/VNBackgroundManager.h"

#include "engine/GameObject.h"

void VNBackgroundManager::Awake() {
    renderer();
}

engine::SpriteRenderer* VNBackgroundManager::renderer() {
    if (!spriteRen) {
        spriteRen = gameObject()->GetComponent<engine::SpriteRenderer>();
        if (!spriteRen)
            spriteRen = gameObject()->AddComponent<engine::SpriteRenderer>();
    }
    return spriteRen.Get();
}

void VNBackgroundManager::ChangeBackground(const std::string& picture) {
    renderer()->sprite = picture;
    BackgroundChanged.Invoke(picture);
}

std::string VNBackgroundManager::CurrentBackground() const {
    const engine::SpriteRenderer* shown = spriteRen.Get();
    return shown ? shown->sprite : std::string();
}
