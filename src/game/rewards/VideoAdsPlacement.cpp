/*
 * Runs the wait for a ready placement as a task on one shared component. Awake reads the settings
 * that Start then hands to the ad network, and Instance() finds the component only once Start has
 * put it in the slot.
 */
#include "game/rewards/VideoAdsPlacement.h"

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "game/core/InstanceSlot.h"

VideoAdsPlacement* VideoAdsPlacement::Instance() {
    return InstanceSlot<VideoAdsPlacement>::Get();
}

void VideoAdsPlacement::Awake() {
    const engine::Settings& settings = engine::Settings::Current();
    gameId = settings.GetString("VIDEO_ADS_GAME_ID");
    placementId = settings.GetString("VIDEO_ADS_PLACEMENT_ID");
    testMode = settings.GetBool("VIDEO_ADS_TEST_MODE", true);
}

void VideoAdsPlacement::Start() {
    // A duplicate leaves before it can replace the live instance or initialise the network a
    // second time.
    if (VideoAdsPlacement* live = Instance(); live && live != this) {
        engine().Destroy(gameObject());
        return;
    }
    InstanceSlot<VideoAdsPlacement>::Set(this);
    engine().DontDestroyOnLoad(gameObject());
    engine::ads::GameAdNetwork::Current().Initialize(gameId, testMode);
}

engine::TaskRef VideoAdsPlacement::ShowAd(ShowCallback callback) {
    return StartTask(WaitForAd(std::move(callback)));
}

engine::Task VideoAdsPlacement::WaitForAd(ShowCallback callback) {
    engine::ads::GameAdNetwork& network = engine::ads::GameAdNetwork::Current();
    // Nothing here limits the wait: if the placement never becomes ready, only stopping the task
    // ends it.
    while (!network.IsReady(placementId))
        co_await engine::NextFrame();
    auto content = network.GetPlacementContent(placementId);
    // The cast also yields null when there is no content, so that case reports Failed too.
    if (auto* video = dynamic_cast<engine::ads::ShowAdPlacementContent*>(content.get()))
        video->Show(std::move(callback));
    else if (callback)
        callback(engine::ads::ShowResult::Failed);
}
