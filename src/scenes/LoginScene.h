#pragma once
// Builds the start-up scene "Login" in code: the title screen (its picture, the game's name, the start
// button in its fade group, the stored user ID, a small control that starts over with a new account),
// the scene's user-agreement and social-login popups, and the `LoginPage` driver wired to them.

#include "engine/loading/SceneRegistry.h"

namespace engine {
class Button;
class Engine;
class RichTextLabel;
}  // namespace engine
class LoginPage;
class ModalPopup;

struct LoginScene {
    static constexpr const char* StartButtonName = "StartButton";
    static constexpr const char* NewAccountButtonName = "NewAccountButton";
    static constexpr const char* Music = "music/harbour_loop";
    static constexpr const char* Cover = "ui/title_background";

    LoginPage* page = nullptr;
    engine::Button* startButton = nullptr;
    engine::Button* newAccountButton = nullptr;
    engine::RichTextLabel* userIDLabel = nullptr;

    // Builds the scene's objects into the active scene.
    static LoginScene Build(engine::Engine& engine);
    // Registers "Login" and declares its buttons.
    static void Register(engine::SceneRegistry& registry);
};
