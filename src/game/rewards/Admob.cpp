/*
 * Sets up the ad network once and loads its two kinds of ad on request. Both request methods call
 * init themselves, so they also work before OnEnable has run.
 */
#include "game/rewards/Admob.h"

#include "engine/Log.h"
#include "engine/Settings.h"

void Admob::OnEnable() {
    if (!isInit)
        init();
}

// The rewarded video belongs to the network and not to this object, so the listener has to be
// taken off it here.
void Admob::OnDestroy() {
    if (rewardBasedVideo)
        rewardBasedVideo->OnAdFailedToLoad.Remove(failedListener);
}

void Admob::init() {
    if (isInit)
        return;
    engine::ads::UnitAdNetwork& network = engine::ads::UnitAdNetwork::Current();
    network.Initialize(engine::Settings::Current().GetString("ADMOB_APP_ID"));
    rewardBasedVideo = &network.RewardedVideo();
    engine::Handle<Admob> self(this);
    failedListener = rewardBasedVideo->OnAdFailedToLoad.Add([self](const std::string& message) {
        if (Admob* admob = self.Get())
            admob->onFailedToLoad(message);
    });
    isInit = true;
}

void Admob::onFailedToLoad(const std::string& message) {
    engine::Log::Info("AdmobError : " + message);
}

void Admob::RequestRewardBasedVideo() {
    init();
    if (rewardBasedVideo->IsLoaded())
        return;
    rewardBasedVideo->LoadAd(engine::ads::AdRequest{},
                             engine::Settings::Current().GetString("ADMOB_REWARDED_AD_UNIT_ID"));
}

void Admob::RequestInterstitial() {
    init();
    // A loaded interstitial is kept for showing; one that is still loading or has failed is
    // replaced by a new one.
    if (interstitial && interstitial->IsLoaded())
        return;
    interstitial = engine::ads::UnitAdNetwork::Current().CreateInterstitial(
        engine::Settings::Current().GetString("ADMOB_INTERSTITIAL_AD_UNIT_ID"));
    // The interstitial's failures are logged as the video's are, so that neither fails unseen.
    engine::Handle<Admob> self(this);
    // Added before LoadAd, so that a failure reported during that call is logged as well.
    interstitial->OnAdFailedToLoad.Add([self](const std::string& message) {
        if (Admob* admob = self.Get())
            admob->onFailedToLoad(message);
    });
    interstitial->LoadAd(engine::ads::AdRequest{});
}
