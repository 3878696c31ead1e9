#pragma once
// Shows one rewarded video from the first network that has one (the primary network, then the
// secondary, then the third network's placement) and tells whether the player earned the reward. A
// task waits on it until it is done. A video that never reports ends the operation without reward
// after TimeLimitSeconds() of real time (the setting REWARDED_VIDEO_TIME_LIMIT_SECONDS, 60 by default);
// whatever a network reports after that is ignored, and a wait for the third network's placement
// ends with it.

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Task.h"

namespace engine::ads {
class UnitRewardedVideo;
}

class Operation_ShowRewardBasedVideo : public engine::Waitable {
public:
    static constexpr double DefaultTimeLimitSeconds = 60;
    static double TimeLimitSeconds();

    Operation_ShowRewardBasedVideo();
    ~Operation_ShowRewardBasedVideo() override;
    Operation_ShowRewardBasedVideo(const Operation_ShowRewardBasedVideo&) = delete;
    Operation_ShowRewardBasedVideo& operator=(const Operation_ShowRewardBasedVideo&) = delete;

    bool KeepWaiting() override;
    bool Done() { return !KeepWaiting(); }
    bool rewardSuccess() const;
    // The service that showed the video: "FBAudienceNetwork", "Admob" or "VideoAdsPlacement".
    const std::string& Network() const;

    // Raised once per operation when it is done: the network and whether it rewarded.
    static inline engine::Event<const std::string&, bool> Ended;

private:
    struct State;
    std::shared_ptr<State> state;
};
