#pragma once
// The game's three scenes by name, for the engine's scene loads: "Login" (the start-up flow),
// "MainMenu" (the menus) and "Story" (a chapter). The main menu is empty until its flows arrive; the
// story scene's figures and camera clips are read from `contentFolder`.

#include <functional>
#include <string>

struct StoryScene;

namespace engine {
class SceneRegistry;
}

namespace GameScenes {

inline constexpr const char* Login = "Login";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* Story = "Story";

// `storyBuilt` (may be empty) hears of every build of the story scene; see StoryScene::Register.
void Register(engine::SceneRegistry& registry, const std::string& contentFolder,
              std::function<void(StoryScene&)> storyBuilt = {});

}  // namespace GameScenes
