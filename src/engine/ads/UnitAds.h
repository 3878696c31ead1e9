#pragma once
// An ad network that is started once with the app's identifier and serves ads by ad unit identifier:
// one rewarded video shared by the whole app, loaded with a request for an ad unit, and an interstitial
// object per ad unit. Its events are multicast: handlers are added and removed. The network is an
// outside service: UnitAdNetwork::Current() is the local stand-in, which behaves like the network's
// test mode (see TestAd). A watched rewarded video raises Rewarded when it ends, before Closed.

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/ads/TestAd.h"

namespace engine::ads {

// The targeting of an ad request; the game asks with an empty one.
struct AdRequest {};

class UnitRewardedVideo {
public:
    virtual ~UnitRewardedVideo() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdRewarded;
    Event<> OnAdClosed;
};

class UnitInterstitial {
public:
    virtual ~UnitInterstitial() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;
};

class UnitAdNetwork {
public:
    virtual ~UnitAdNetwork() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual UnitRewardedVideo& RewardedVideo() = 0;
    virtual std::shared_ptr<UnitInterstitial> CreateInterstitial(const std::string& adUnitId) = 0;

    static UnitAdNetwork& Current();
};

class TestUnitAdNetwork : public UnitAdNetwork {
public:
    static constexpr const char* Name = "unit";

    static TestUnitAdNetwork& Instance();
    TestUnitAdNetwork();
    ~TestUnitAdNetwork() override;

    // Loads before Initialize fail, as the network refuses them; an empty app identifier counts as none.
    void Initialize(const std::string& appId) override;
    UnitRewardedVideo& RewardedVideo() override;
    std::shared_ptr<UnitInterstitial> CreateInterstitial(const std::string& adUnitId) override;

    bool Initialized() const { return initialized; }

    std::shared_ptr<TestAdSettings> testMode = std::make_shared<TestAdSettings>();

private:
    bool initialized = false;
    std::unique_ptr<UnitRewardedVideo> rewardedVideo;
};

}  // namespace engine::ads
