#pragma once
// Asynchronous scene loads. A load builds a registered scene into a held scene, one build step per
// frame, while the current scenes play on; its progress climbs to 0.9 and stays there until the switch
// is allowed. At the switch every other loaded scene is destroyed at once, the new scene becomes the
// active one and its objects wake; the persistent set carries on. Loads run one after another in the
// order they were started. The frame loop steps them, after the input and before Start.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Task.h"
#include "engine/loading/SceneRegistry.h"

namespace engine {

class Engine;
class Scene;

class AsyncSceneLoad : public Waitable {
public:
    // The progress of a load that is built and waits for its switch.
    static constexpr float HeldProgress = 0.9f;

    const std::string& SceneName() const { return sceneName; }
    // 0 up to HeldProgress while building, HeldProgress while the switch is held back, 1 once switched.
    float progress() const { return progressValue; }
    // Switched in, or given up (the build failed or its scene was unloaded meanwhile).
    bool isDone() const { return done; }
    bool Failed() const { return failed; }
    // While false, a built scene waits at HeldProgress.
    bool allowSceneActivation = true;

    bool KeepWaiting() override { return !done; }

private:
    friend class SceneLoads;
    std::string sceneName;
    std::vector<SceneBuildStep> steps;
    std::size_t nextStep = 0;
    float totalWeight = 0;
    float builtWeight = 0;
    Scene* scene = nullptr;
    float progressValue = 0;
    bool done = false;
    bool failed = false;
};

// The engine's queue of loads.
class SceneLoads {
public:
    explicit SceneLoads(Engine& engine) : engine(engine) {}

    // Nothing, with an error logged, for a scene that is not registered.
    std::shared_ptr<AsyncSceneLoad> Start(std::string_view name);
    // Builds one step of the first load, or switches it in once it is built and allowed.
    void Step();
    std::size_t Pending() const { return queue.size(); }

private:
    void giveUp(AsyncSceneLoad& load, const std::string& why);

    Engine& engine;
    std::deque<std::shared_ptr<AsyncSceneLoad>> queue;
};

}  // namespace engine
