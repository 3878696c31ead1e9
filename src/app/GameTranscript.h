#pragma once
// The game runner's transcript lines beyond the overlay's: the active scene changing ("Scene"), the
// menu entering a state ("MenuState") and a chapter launched into the story scene ("Launch"), besides
// the popups, loading layers and server traffic it shares with the story runner.

#include <string>

#include "app/OverlayTranscript.h"
#include "app/Transcript.h"
#include "engine/Event.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

class GameTranscript {
public:
    GameTranscript(Transcript& out, engine::Engine& engine);
    ~GameTranscript();
    GameTranscript(const GameTranscript&) = delete;
    GameTranscript& operator=(const GameTranscript&) = delete;

    // Call after every frame: writes a scene switch that happened in it.
    void AfterFrame();
    // The name of the active scene, as last written.
    const std::string& SceneName() const { return sceneName; }

private:
    Transcript& out;
    engine::Engine& engine;
    OverlayTranscript overlay;
    const engine::Scene* scene = nullptr;
    std::string sceneName;
    engine::ListenerId menuListener = 0;
    engine::ListenerId launchListener = 0;
};
