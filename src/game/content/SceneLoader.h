#pragma once
// Changes scenes: LoadScene builds the named scene ("Login", "MainMenu" or "Story") in the background
// with its switch held back, reports the progress as it goes, shows the loading bar's progress, and
// switches once everything is built and a further second has passed. The old scene ends at the switch;
// this service and the other services that survive scene changes carry on.

#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Task.h"
#include "game/core/Singleton.h"

class SceneLoader : public Singleton<SceneLoader> {
public:
    // How long a fully built scene waits before the switch.
    static constexpr double SwitchDelaySeconds = 1;

    // loadProgress(scene, progress): the scene's name and its progress from 0 to 1.
    using loadProgress = engine::Event<const std::string&, float>;
    loadProgress OnLoadingProgress;
    // Raised as the switch is allowed.
    loadProgress OnLoadingDone;

    // `callback` (may be empty) runs when the scene is about to be switched in.
    void LoadScene(const std::string& scene, std::function<void()> callback = nullptr);

private:
    engine::Task doLoadScene(std::string scene, std::function<void()> callback);
};
