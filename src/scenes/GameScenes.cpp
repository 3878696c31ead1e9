/*
 * Passes the registry to the login, menu and story scenes in turn, so that their names can be
 * loaded once Register has run.
 */
#include "scenes/GameScenes.h"

#include "engine/loading/SceneRegistry.h"
#include "scenes/LoginScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/StoryScene.h"

namespace GameScenes {

void Register(engine::SceneRegistry& registry, const std::string& contentFolder,
              std::function<void(StoryScene&)> storyBuilt) {
    LoginScene::Register(registry);
    MainMenuScene::Register(registry);
    StoryScene::Register(registry, contentFolder, std::move(storyBuilt));
}

}  // namespace GameScenes
