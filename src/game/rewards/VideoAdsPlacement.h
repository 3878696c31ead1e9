#pragma once
// The third ad network's rewarded placement, used when neither of the other networks has a video: it
// waits until the placement is ready and shows its video, handing the show result to the caller. One
// lives at a time and survives scene changes; a second one destroys itself when it starts. The game
// identifier and placement come from the settings VIDEO_ADS_GAME_ID, VIDEO_ADS_PLACEMENT_ID and
// VIDEO_ADS_TEST_MODE.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Task.h"
#include "engine/ads/GameAds.h"

class VideoAdsPlacement : public engine::Component {
public:
    using ShowCallback = std::function<void(engine::ads::ShowResult)>;

    // The live placement, or nothing before one has started.
    static VideoAdsPlacement* Instance();

    std::string placementId;

    // The returned wait can be stopped by a caller that no longer wants the video.
    engine::TaskRef ShowAd(ShowCallback callback);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task WaitForAd(ShowCallback callback);

    std::string gameId;
    bool testMode = true;
};
