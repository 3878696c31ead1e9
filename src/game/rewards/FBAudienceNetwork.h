#pragma once
// The primary ad network's service: one rewarded video and one interstitial, each an ad object for its
// placement identifier (settings FB_REWARDED_PLACEMENT_ID and FB_INTERSTITIAL_PLACEMENT_ID), with the
// logging handlers and the loaded flags. It only loads what it is asked to; the fallback to the other
// networks is the callers' (see AdFallback.h).

#include <memory>

#include "engine/ads/PlacementAds.h"
#include "game/core/Singleton.h"

class FBAudienceNetwork : public Singleton<FBAudienceNetwork> {
public:
    void init();
    void RequestRewardBasedVideo();
    void RequestInterstitial();

    // The ad objects, made by init if needed. A shown ad is released when it closes; the next use makes
    // a fresh one for the same placement, as a released object cannot load again.
    engine::ads::PlacementAd* RewardBasedVideo();
    engine::ads::PlacementAd* Interstatial();

    bool RewardVideoIsLoaded() const { return rewardBasedVideo && rewardBasedVideoIsLoaded; }
    void SetRewardVideoIsLoaded(bool value) { rewardBasedVideoIsLoaded = value; }
    bool InterstatialIsLoaded() const { return interstatial && interstatialIsLoaded; }
    void SetInterstatialIsLoaded(bool value) { interstatialIsLoaded = value; }

protected:
    void OnEnable() override;

private:
    void createRewardBasedVideo();
    void createInterstatial();

    std::shared_ptr<engine::ads::PlacementAd> rewardBasedVideo;
    std::shared_ptr<engine::ads::PlacementAd> interstatial;
    bool isInit = false;
    bool rewardBasedVideoIsLoaded = false;
    bool interstatialIsLoaded = false;
};
