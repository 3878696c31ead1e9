/*
 * Runs queued scene loads one at a time, working only on the front of the queue. Each step call
 * builds at most one build step into the held scene or, in a later call, makes the switch. A load
 * leaves the queue when it has switched or failed, and callers follow it through the shared object
 * returned at the start.
 */
#include "engine/loading/AsyncSceneLoad.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

std::shared_ptr<AsyncSceneLoad> SceneLoads::Start(std::string_view name) {
    const std::vector<SceneBuildStep>* steps = engine.Scenes().Find(name);
    if (!steps) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return nullptr;
    }
    auto load = std::make_shared<AsyncSceneLoad>();
    load->sceneName = std::string(name);
    // A copy, so the load keeps its own list across the frames it runs.
    load->steps = *steps;
    // Negative weights count as zero here and again when a step finishes, so the two sums agree.
    for (const SceneBuildStep& step : load->steps)
        load->totalWeight += step.weight > 0 ? step.weight : 0;
    queue.push_back(load);
    return load;
}

// Marks the load as finished but leaves it in the queue; the caller removes it.
void SceneLoads::giveUp(AsyncSceneLoad& load, const std::string& why) {
    Log::Error("Loading scene '" + load.sceneName + "' failed: " + why);
    if (load.scene && load.scene->IsLoaded())
        engine.UnloadScene(load.scene);
    load.scene = nullptr;
    load.failed = true;
    load.done = true;
}

void SceneLoads::Step() {
    if (queue.empty())
        return;
    // The queue may grow while a step runs; the load in hand stays alive through it.
    std::shared_ptr<AsyncSceneLoad> load = queue.front();
    if (!load->scene) {
        load->scene = engine.createHeldScene(load->sceneName);
    } else if (!load->scene->IsLoaded()) {
        giveUp(*load, "its scene was unloaded before the switch");
        queue.pop_front();
        return;
    }

    if (load->nextStep < load->steps.size()) {
        const SceneBuildStep& step = load->steps[load->nextStep++];
        try {
            if (step.build)
                engine.buildInto(*load->scene, step.build);
        } catch (const std::exception& e) {
            giveUp(*load, e.what());
            queue.pop_front();
            return;
        }
        // With weights 1 and 3, the first step brings progress to 0.9 * (1 / 4) = 0.225.
        load->builtWeight += step.weight > 0 ? step.weight : 0;
        // Exactly HeldProgress once built, so that a caller may compare against it.
        if (load->nextStep == load->steps.size())
            load->progressValue = AsyncSceneLoad::HeldProgress;
        else if (load->totalWeight > 0)
            load->progressValue = AsyncSceneLoad::HeldProgress * (load->builtWeight / load->totalWeight);
        return;
    }

    // A scene with no build steps reaches this point without passing through the branch above.
    load->progressValue = AsyncSceneLoad::HeldProgress;
    // A load held back here stays at the front, so those queued behind it wait too.
    if (!load->allowSceneActivation)
        return;
    // The switch comes before `done` is set, so a waiting task resumes only once the new scene is
    // in.
    engine.switchTo(*load->scene);
    load->scene = nullptr;
    load->progressValue = 1;
    load->done = true;
    queue.pop_front();
}

}  // namespace engine
