#pragma once
// What the headless game run and the desktop player share to start the whole game: the player's store
// (a profile's, or a fresh one that the run forgets), the game and content servers in the settings,
// the game's own content folder, its scenes and the overlay over them. The caller then loads "Login".

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptedAnswers.h"

namespace engine {
class Engine;
class KeyValueStore;
}  // namespace engine
struct StoryScene;

// A press on a named button at a game time, as --press NAME@SECONDS gives it, or on a named slider at
// the place of a value, as --slide NAME=VALUE@SECONDS gives it.
struct PressAt {
    std::string button;
    double seconds = 0;
    std::optional<float> sliderValue;  // set for a slider
};
// "NAME@SECONDS"; the name may itself hold "@", the last one separates.
bool ParsePress(const std::string& text, PressAt& out);
// "NAME=VALUE@SECONDS", with a finite VALUE; the last "=" before the time separates.
bool ParseSlide(const std::string& text, PressAt& out);

// What a scripted press met: whether the button or slider it names is there, and whether the press
// lands on it rather than on something over it.
struct PressResult {
    bool found = false;
    bool landed = false;
};
// Presses the button, or the slider at its value, that `press` names, as a player's tap would.
PressResult DeliverPress(engine::Engine& engine, const PressAt& press);

// The options both ways of playing the whole game take: the servers, the player's profile, presses on
// named buttons, scripted answers, and a screenshot with its window size.
struct GameLaunchOptions {
    std::string server;
    std::string contentUrl;
    std::string profile;
    std::vector<PressAt> presses;  // buttons and sliders, sorted by time once parsing is finished
    AnswerOptions answers;
    std::string screenshot;
    int width = 1280;
    int height = 720;
};
// Reads the option at args[i] when it is one of these, moving i past its value. Returns false when the
// argument belongs to the command; `error` is set for a bad value.
bool ParseGameLaunchOption(const std::vector<std::string>& args, std::size_t& i, GameLaunchOptions& options,
                           std::optional<std::string>& error);
// Checks the presses' times and sorts them. Returns an error text, or nothing.
std::optional<std::string> FinishGameLaunchOptions(GameLaunchOptions& options);

class GameSetup {
public:
    // The content server is the game server's "vantrel2bundle/" when `contentUrl` is empty. Made
    // before the engine, so that its HTTP client takes the settings.
    GameSetup(const std::string& profile, const std::string& server, const std::string& contentUrl);
    ~GameSetup();
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    // Registers the scenes with their art in the game's content folder and builds the overlay; the
    // social-login stand-in starts afresh, as in a new process. `storyBuilt` hears of each story
    // scene a scene load builds.
    void Prepare(engine::Engine& engine, std::function<void(StoryScene&)> storyBuilt = {}) const;

private:
    std::unique_ptr<engine::KeyValueStore> store;
};
