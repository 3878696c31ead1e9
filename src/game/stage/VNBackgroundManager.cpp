/*
 * Keeps one sprite renderer, found or added on first need, and writes checked picture names to it.
 */
#include "game/stage/VNBackgroundManager.h"

#include "engine/AssetFolders.h"

#include "engine/GameObject.h"

void VNBackgroundManager::Awake() {
    renderer();
}

// ChangeBackground comes through here as well as Awake, so it works before Awake and after the
// renderer was destroyed.
engine::SpriteRenderer* VNBackgroundManager::renderer() {
    if (!spriteRen) {
        spriteRen = gameObject()->GetComponent<engine::SpriteRenderer>();
        if (!spriteRen)
            spriteRen = gameObject()->AddComponent<engine::SpriteRenderer>();
    }
    return spriteRen.Get();
}

void VNBackgroundManager::ChangeBackground(const std::string& picture) {
    // A picture with no file shows no background rather than a stale or broken one.
    const std::string shown = engine::AssetFolders::CheckPicture(picture) ? picture : std::string();
    renderer()->sprite = shown;
    BackgroundChanged.Invoke(shown);
}

// Being const, this creates no renderer.
std::string VNBackgroundManager::CurrentBackground() const {
    const engine::SpriteRenderer* shown = spriteRen.Get();
    return shown ? shown->sprite : std::string();
}
