#pragma once
// The secondary ad network's service: the network's shared rewarded video and one interstitial at a
// time, loaded for the ad units named in the settings (ADMOB_APP_ID, ADMOB_REWARDED_AD_UNIT_ID,
// ADMOB_INTERSTITIAL_AD_UNIT_ID). Load failures are logged and nothing more; which network shows is
// decided by the callers.

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/ads/UnitAds.h"
#include "game/core/Singleton.h"

class Admob : public Singleton<Admob> {
public:
    void init();
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void onFailedToLoad(const std::string& message);

    engine::ads::UnitRewardedVideo* RewardBasedVideo() { return rewardBasedVideo; }
    engine::ads::UnitInterstitial* Interstitial() const { return interstitial.get(); }
    bool RewardVideoIsLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }
    bool InterstitialIsLoaded() const { return interstitial && interstitial->IsLoaded(); }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::ads::UnitRewardedVideo* rewardBasedVideo = nullptr;
    std::shared_ptr<engine::ads::UnitInterstitial> interstitial;
    engine::ListenerId failedListener = 0;
    bool isInit = false;
};
