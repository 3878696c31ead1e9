#pragma once
// The headless runner's way into the game server: it logs in (a new account, or a known one with the
// token its profile stored), loads the configuration, sends a save a former run left behind, makes the
// chosen chapter current and saves the story keys given on the command line. Each server step is tried
// again after the network alert was confirmed, as the start-up flow does. Asked to launch, it then
// starts the chapter as the menu and the start-up flow do: the catalogue, the server's start or restart
// report for a story chapter, and the story scene. It is not the start-up scene or the menu; it only
// lets story runs talk to a real server.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Task.h"
#include "game/account/GameStatus.h"
#include "game/account/KeyValuePair.h"

struct ServerSessionOptions {
    std::string userID;                                            // empty: a new account
    std::optional<std::pair<std::int32_t, std::int32_t>> chapter;  // book and chapter to make current
    std::vector<KeyValuePair> keys;                                // saved with the chapter once logged in
    GameStatus::ChapterType type = GameStatus::ChapterType::Story;
    // Play the chapter in the story scene, loaded by name, instead of only making it current.
    bool launch = false;
};

class ServerSession : public engine::Component {
public:
    void Begin(ServerSessionOptions options);
    // Logged in, configured and the chapter set; the keys' save may still be under way.
    bool Ready() const { return ready; }

    // Raised with the account's user ID once the login went through.
    engine::Event<const std::string&> LoggedIn;
    // Raised when a launch gives up: the chapter cannot be played (locked, not released, refused).
    engine::Event<const std::string&> LaunchFailed;

private:
    engine::Task doRun(ServerSessionOptions options);
    engine::Task doLaunch(std::shared_ptr<ChapterStatus> record, GameStatus::ChapterType type);

    bool ready = false;
};
