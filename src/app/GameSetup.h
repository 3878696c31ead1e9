#pragma once
// What the headless game run and the desktop player share to start the whole game: the player's store
// (a profile's, or a fresh one that the run forgets), the game and content servers in the settings,
// the game's own content folder, its scenes and the overlay over them. The caller then loads "Login".

#include <memory>
#include <string>

namespace engine {
class Engine;
class KeyValueStore;
}  // namespace engine

class GameSetup {
public:
    // The content server is the game server's "vantrel2bundle/" when `contentUrl` is empty. Made
    // before the engine, so that its HTTP client takes the settings.
    GameSetup(const std::string& profile, const std::string& server, const std::string& contentUrl);
    ~GameSetup();
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    // Registers the scenes with their art in the game's content folder and builds the overlay; the
    // social-login stand-in starts afresh, as in a new process.
    void Prepare(engine::Engine& engine) const;

private:
    std::unique_ptr<engine::KeyValueStore> store;
};
