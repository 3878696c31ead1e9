#pragma once
// The game runner's transcript lines beyond the overlay's: the active scene changing ("Scene"), the
// menu entering a state ("MenuState"), a chapter launched into the story scene ("Launch"), the
// settings' volumes and notification switch stored ("Volume", "VolumeSaved", "NotificationSetting"), each
// thumbnail the gallery shows ("Thumbnail") and the menu tutorial's hints and stages ("TutorialHint",
// "TutorialStage"), besides the popups, loading layers and server traffic it shares with the story runner.

#include <functional>
#include <string>
#include <vector>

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
    template <class... Args, class Listener>
    void listen(engine::Event<Args...>& event, Listener listener);

    Transcript& out;
    engine::Engine& engine;
    OverlayTranscript overlay;
    const engine::Scene* scene = nullptr;
    std::string sceneName;
    // Removes each listener from the game's trace.
    std::vector<std::function<void()>> unsubscribe;
};
