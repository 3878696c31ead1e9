/*
 * Runs a scene change as a task that polls the held-back load frame by frame, passes its progress
 * to listeners and then releases the switch.
 */
#include "game/content/SceneLoader.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/loading/AsyncSceneLoad.h"
#include "game/content/LoadingBar.h"
#include "game/util/NumberText.h"

void SceneLoader::LoadScene(const std::string& scene, std::function<void()> callback) {
    StartTask(doLoadScene(scene, std::move(callback)));
}

engine::Task SceneLoader::doLoadScene(std::string scene, std::function<void()> callback) {
    co_await engine::NextFrame();
    LoadingBar::ShowBar();
    std::shared_ptr<engine::AsyncSceneLoad> load = engine().LoadSceneAsync(scene);
    // Without a load the task ends here, raising no event and not running the callback.
    if (!load)
        co_return;
    load->allowSceneActivation = false;
    while (!load->isDone()) {
        const float raw = load->progress();
        // While the switch is held, raw progress stops at HeldProgress, so dividing by it makes
        // that point read 1 and half of it 0.5.
        const float progress = std::clamp(raw / engine::AsyncSceneLoad::HeldProgress, 0.0f, 1.0f);
        OnLoadingProgress.Invoke(scene, progress);
        engine::Log::Info("Loading progress: " + FloatText(progress * 100) + "%");
        if (raw == engine::AsyncSceneLoad::HeldProgress) {
            // Everything is built and waits for the switch.
            co_await engine::Seconds(SwitchDelaySeconds);
            load->allowSceneActivation = true;
            OnLoadingDone.Invoke(scene, progress);
            if (callback)
                callback();
        }
        co_await engine::NextFrame();
    }
}
