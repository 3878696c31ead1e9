/*
 * Picks an ad network in the constructor, starts its video and turns whatever comes back into a
 * single outcome. The outcome lives in State, which the operation owns and the network callbacks
 * reach through weak pointers, so a report that arrives after the operation is gone finds nothing
 * to change. A callback, a failed start and an expired time limit all settle the result through
 * State::complete. The limit is checked only inside KeepWaiting, so something has to keep polling
 * the operation for it to expire.
 */
#include "game/rewards/Operation_ShowRewardBasedVideo.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/ads/UnitAds.h"
#include "game/rewards/Admob.h"
#include "game/rewards/FBAudienceNetwork.h"
#include "game/rewards/VideoAdsPlacement.h"

struct Operation_ShowRewardBasedVideo::State {
    bool adsDone = false;
    bool rewardSuccess = false;
    std::string network;
    double startedAt = 0;
    double timeLimit = DefaultTimeLimitSeconds;
    // Kept to take the handlers off the secondary network's video again.
    engine::ads::UnitRewardedVideo* adMobRewardBasedVideo = nullptr;
    engine::ListenerId rewardedListener = 0;
    engine::ListenerId closedListener = 0;
    // The third network's wait for its placement; stopped when the operation ends without it, so that
    // a placement that becomes ready later plays no video nobody waits for.
    engine::TaskRef placementWait;

    // The first call fixes the outcome. adsDone is set before Ended is raised, so a listener
    // already sees the final result, and a second call made meanwhile returns at the top without
    // raising Ended again.
    void complete(bool rewarded) {
        if (adsDone)
            return;
        rewardSuccess = rewarded;
        adsDone = true;
        removeHandlers();
        placementWait.Stop();
        Ended.Invoke(network, rewardSuccess);
    }
    // The pointer is set only for the secondary network and cleared here, so this does nothing for
    // the other networks or when the destructor calls it again.
    void removeHandlers() {
        if (!adMobRewardBasedVideo)
            return;
        adMobRewardBasedVideo->OnAdRewarded.Remove(rewardedListener);
        adMobRewardBasedVideo->OnAdClosed.Remove(closedListener);
        adMobRewardBasedVideo = nullptr;
    }
};

double Operation_ShowRewardBasedVideo::TimeLimitSeconds() {
    const float limit = engine::Settings::Current().GetFloat("REWARDED_VIDEO_TIME_LIMIT_SECONDS",
                                                             static_cast<float>(DefaultTimeLimitSeconds));
    // A zero or negative setting falls back to the default: -5 gives 60, while 2.5 is kept.
    return limit > 0 ? limit : DefaultTimeLimitSeconds;
}

Operation_ShowRewardBasedVideo::Operation_ShowRewardBasedVideo() : state(std::make_shared<State>()) {
    engine::Engine* engine = engine::Engine::Current();
    state->startedAt = engine ? engine->unscaledTime() : 0;
    state->timeLimit = TimeLimitSeconds();
    std::weak_ptr<State> weak = state;

    FBAudienceNetwork* primary = FBAudienceNetwork::Instance();
    Admob* secondary = Admob::Instance();
    if (primary && primary->RewardVideoIsLoaded()) {
        // The name is set before the video starts, because complete may already run inside Show
        // and passes it to Ended.
        state->network = "FBAudienceNetwork";
        engine::ads::PlacementAd* video = primary->RewardBasedVideo();
        engine::Handle<FBAudienceNetwork> network(primary);
        // The reward counts as soon as the network logs the impression, before the player closes it.
        video->WillLogImpression = [weak, network] {
            // The loaded flag is cleared even when the operation no longer exists, so the used
            // video is not taken for a loaded one by the next operation.
            if (FBAudienceNetwork* fb = network.Get())
                fb->SetRewardVideoIsLoaded(false);
            engine::Log::Info("FB RewardedVideo ad logged impression.");
            if (auto s = weak.lock())
                s->complete(true);
        };
        if (!video->Show()) {
            engine::Log::Warning("The loaded rewarded video could not be shown; no reward");
            // This ends the operation inside the constructor: Ended is raised before the caller
            // holds the object, and the first KeepWaiting returns false.
            state->complete(false);
        }
    } else if (secondary && secondary->RewardVideoIsLoaded()) {
        state->network = "Admob";
        engine::ads::UnitRewardedVideo* video = secondary->RewardBasedVideo();
        state->adMobRewardBasedVideo = video;
        // Whichever of the two events comes first decides.
        state->rewardedListener = video->OnAdRewarded.Add([weak] {
            if (auto s = weak.lock())
                s->complete(true);
        });
        state->closedListener = video->OnAdClosed.Add([weak] {
            if (auto s = weak.lock())
                s->complete(false);
        });
        video->Show();
    } else {
        state->network = "VideoAdsPlacement";
        VideoAdsPlacement* placement = VideoAdsPlacement::Instance();
        if (!placement) {
            engine::Log::Error("No VideoAdsPlacement is live; the rewarded video cannot be shown");
            state->complete(false);
            return;
        }
        state->placementWait = placement->ShowAd([weak](engine::ads::ShowResult result) {
            if (auto s = weak.lock())
                s->complete(result == engine::ads::ShowResult::Finished);
        });
    }
}

// Destroying an unfinished operation detaches it without calling complete, so Ended is not raised
// for it.
Operation_ShowRewardBasedVideo::~Operation_ShowRewardBasedVideo() {
    state->removeHandlers();
    state->placementWait.Stop();
}

bool Operation_ShowRewardBasedVideo::KeepWaiting() {
    if (state->adsDone)
        return false;
    engine::Engine* engine = engine::Engine::Current();
    // With a start at 10 and a limit of 60, the operation times out at 70. The 1e-9 keeps a
    // rounding error just below the limit from costing another poll.
    if (engine && engine->unscaledTime() - state->startedAt + 1e-9 >= state->timeLimit) {
        engine::Log::Warning("The rewarded video from " + state->network + " did not end within " +
                             std::to_string(static_cast<int>(state->timeLimit)) + " s; no reward");
        state->complete(false);
        return false;
    }
    return true;
}

bool Operation_ShowRewardBasedVideo::rewardSuccess() const {
    return state->rewardSuccess;
}

const std::string& Operation_ShowRewardBasedVideo::Network() const {
    return state->network;
}
