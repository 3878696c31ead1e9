/*
 * Creates and holds the two ad objects and keeps a loaded flag beside each. The handlers set here
 * drive the flags: a load raises one, a close disposes of the ad and lowers it. The accessors run
 * init and replace a disposed ad before returning it, so the request methods go through them first
 * and then load only when the flag is down.
 */
#include "game/rewards/FBAudienceNetwork.h"

#include "engine/Log.h"
#include "engine/Settings.h"

using engine::Log;

void FBAudienceNetwork::OnEnable() {
    if (!isInit)
        init();
}

void FBAudienceNetwork::init() {
    // OnEnable and both accessors come here, so repeated calls must not replace live ads or their
    // handlers.
    if (isInit)
        return;
    createRewardBasedVideo();
    createInterstatial();
    isInit = true;
}

void FBAudienceNetwork::createRewardBasedVideo() {
    rewardBasedVideo = engine::ads::PlacementAdNetwork::Current().CreateRewardedVideoAd(
        engine::Settings::Current().GetString("FB_REWARDED_PLACEMENT_ID"));
    rewardBasedVideo->Register(gameObject());
    // A new ad object has loaded nothing, so a flag left from the one it replaces must not stay
    // up.
    rewardBasedVideoIsLoaded = false;
    // The handlers hold a handle instead of this; one that runs after the component is gone then
    // only logs.
    engine::Handle<FBAudienceNetwork> self(this);
    rewardBasedVideo->DidLoad = [self] {
        Log::Info("RewardedVideo ad loaded.");
        if (FBAudienceNetwork* network = self.Get())
            network->rewardBasedVideoIsLoaded = true;
    };
    // A failure does not touch the flag; while it is down, the next request calls LoadAd again.
    rewardBasedVideo->DidFailWithError = [](const std::string& error) {
        Log::Info("RewardedVideo ad failed to load with error: " + error);
    };
    rewardBasedVideo->WillLogImpression = [] { Log::Info("RewardedVideo ad logged impression."); };
    rewardBasedVideo->DidClick = [] { Log::Info("RewardedVideo ad clicked."); };
    rewardBasedVideo->DidClose = [self] {
        Log::Info("Rewarded video ad did close.");
        if (FBAudienceNetwork* network = self.Get()) {
            if (network->rewardBasedVideo)
                network->rewardBasedVideo->Dispose();
            network->rewardBasedVideoIsLoaded = false;
        }
    };
}

void FBAudienceNetwork::createInterstatial() {
    interstatial = engine::ads::PlacementAdNetwork::Current().CreateInterstitialAd(
        engine::Settings::Current().GetString("FB_INTERSTITIAL_PLACEMENT_ID"));
    interstatial->Register(gameObject());
    interstatialIsLoaded = false;
    engine::Handle<FBAudienceNetwork> self(this);
    interstatial->DidLoad = [self] {
        Log::Info("Interstitial ad loaded.");
        if (FBAudienceNetwork* network = self.Get())
            network->interstatialIsLoaded = true;
    };
    interstatial->DidFailWithError = [](const std::string& error) {
        Log::Info("Interstitial ad failed to load with error: " + error);
    };
    interstatial->WillLogImpression = [] { Log::Info("Interstitial ad logged impression."); };
    interstatial->DidClick = [] { Log::Info("Interstitial ad clicked."); };
    interstatial->DidClose = [self] {
        Log::Info("Interstitial ad did close.");
        if (FBAudienceNetwork* network = self.Get()) {
            if (network->interstatial)
                network->interstatial->Dispose();
            network->interstatialIsLoaded = false;
        }
    };
}

engine::ads::PlacementAd* FBAudienceNetwork::RewardBasedVideo() {
    init();
    if (rewardBasedVideo->IsDisposed())
        createRewardBasedVideo();
    return rewardBasedVideo.get();
}

engine::ads::PlacementAd* FBAudienceNetwork::Interstatial() {
    init();
    if (interstatial->IsDisposed())
        createInterstatial();
    return interstatial.get();
}

void FBAudienceNetwork::RequestRewardBasedVideo() {
    // The accessor must come before the flag test: replacing a disposed ad clears the flag, and
    // the load then goes to the new object.
    engine::ads::PlacementAd* video = RewardBasedVideo();
    if (!rewardBasedVideoIsLoaded)
        video->LoadAd();
}

void FBAudienceNetwork::RequestInterstitial() {
    engine::ads::PlacementAd* ad = Interstatial();
    if (!interstatialIsLoaded)
        ad->LoadAd();
}
