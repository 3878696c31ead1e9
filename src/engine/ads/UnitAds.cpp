/*
 * Puts multicast events on top of TestAd for one rewarded video shared through the network and for
 * separately created interstitials. Initialize must come before any load, since both kinds check
 * the network's flag first and otherwise report a failure. Load and show steps then come back from
 * TestAd and the AdScreen as callbacks that raise the matching event if the ad object still
 * exists. The rewarded video guards these with a life token because the network holds it by unique
 * pointer; interstitials are shared and use weak pointers to themselves.
 */
#include "engine/ads/UnitAds.h"

#include "engine/Engine.h"
#include "engine/Settings.h"

namespace engine::ads {

namespace {

constexpr const char* kNotInitialized = "The ad network is not initialised";

// The shared rewarded video: a new load replaces the ad it holds once that one has been shown.
class TestUnitRewardedVideo : public UnitRewardedVideo {
public:
    explicit TestUnitRewardedVideo(TestUnitAdNetwork& network) : network(network) {}

    void LoadAd(const AdRequest&, const std::string& adUnitId) override {
        if (!network.Initialized()) {
            // Raised before LoadAd returns, unlike a failure to fill, which arrives after the load
            // delay.
            OnAdFailedToLoad.Invoke(kNotInitialized);
            return;
        }
        // The same identifier reuses the ad, and TestAd ignores the call if it is loading, loaded
        // or showing. Another identifier replaces the ad unless its video is up: asking for "b"
        // while "a" loads destroys "a", whose pending load then reports nothing. While "a" is
        // showing it is kept, and the request for "b" raises no event.
        if (!ad || (ad->UnitId() != adUnitId && ad->GetState() != TestAd::State::Showing))
            ad = std::make_unique<TestAd>(TestUnitAdNetwork::Name, AdFormat::RewardedVideo, adUnitId,
                                          network.testMode);
        std::weak_ptr<int> alive = life;
        ad->Load([this, alive](const std::string& error) {
            if (alive.expired())
                return;
            if (error.empty())
                OnAdLoaded.Invoke();
            else
                OnAdFailedToLoad.Invoke(error);
        });
    }
    bool IsLoaded() const override { return ad && ad->IsLoaded(); }
    void Show() override {
        if (!ad)
            return;
        std::weak_ptr<int> alive = life;
        AdScreen::Callbacks callbacks;
        callbacks.started = [this, alive] {
            if (!alive.expired())
                OnAdOpening.Invoke();
        };
        // The reward hangs on the video's end, not on its close, so the flag passed to closed is
        // not needed below.
        callbacks.ended = [this, alive] {
            if (!alive.expired())
                OnAdRewarded.Invoke();
        };
        callbacks.closed = [this, alive](bool) {
            if (!alive.expired())
                OnAdClosed.Invoke();
        };
        // The result is dropped, so an ad that is not loaded shows nothing and raises no event;
        // callers learn this beforehand from IsLoaded.
        ad->Show(std::move(callbacks));
    }

private:
    // The network owns this object through rewardedVideo, so the reference does not need to keep
    // it alive.
    TestUnitAdNetwork& network;
    std::unique_ptr<TestAd> ad;
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

class TestUnitInterstitial : public UnitInterstitial,
                             public std::enable_shared_from_this<TestUnitInterstitial> {
public:
    TestUnitInterstitial(TestUnitAdNetwork& network, const std::string& adUnitId)
        : network(network), ad(TestUnitAdNetwork::Name, AdFormat::Interstitial, adUnitId, network.testMode) {}

    void LoadAd(const AdRequest&) override {
        if (!network.Initialized()) {
            OnAdFailedToLoad.Invoke(kNotInitialized);
            return;
        }
        std::weak_ptr<TestUnitInterstitial> self = weak_from_this();
        ad.Load([self](const std::string& error) {
            // The locked pointer keeps the interstitial alive while its handlers run, even if one
            // of them lets go of the last other reference.
            if (auto me = self.lock()) {
                if (error.empty())
                    me->OnAdLoaded.Invoke();
                else
                    me->OnAdFailedToLoad.Invoke(error);
            }
        });
    }
    bool IsLoaded() const override { return ad.IsLoaded(); }
    void Show() override {
        std::weak_ptr<TestUnitInterstitial> self = weak_from_this();
        AdScreen::Callbacks callbacks;
        // No ended callback is set, as an interstitial has no reward to give.
        callbacks.started = [self] {
            if (auto me = self.lock())
                me->OnAdOpening.Invoke();
        };
        callbacks.closed = [self](bool) {
            if (auto me = self.lock())
                me->OnAdClosed.Invoke();
        };
        ad.Show(std::move(callbacks));
    }

private:
    TestUnitAdNetwork& network;
    TestAd ad;
};

std::unique_ptr<TestUnitAdNetwork>& current() {
    static std::unique_ptr<TestUnitAdNetwork> network;
    // Registers the reset once, on first use. After a reset the next Instance() makes a network
    // that is not initialised and has a fresh rewarded video.
    static bool registered = (ProcessState::RegisterReset([] { network.reset(); }), true);
    (void)registered;
    return network;
}

}  // namespace

UnitAdNetwork& UnitAdNetwork::Current() {
    return TestUnitAdNetwork::Instance();
}

TestUnitAdNetwork& TestUnitAdNetwork::Instance() {
    auto& network = current();
    if (!network) {
        network = std::make_unique<TestUnitAdNetwork>();
        *network->testMode = TestAdSettings::FromSettings(Settings::Current());
    }
    return *network;
}

// The rewarded video only stores the reference while it is constructed; it reads the network's
// flag and settings later, when an ad is loaded.
TestUnitAdNetwork::TestUnitAdNetwork() : rewardedVideo(std::make_unique<TestUnitRewardedVideo>(*this)) {}
TestUnitAdNetwork::~TestUnitAdNetwork() = default;

void TestUnitAdNetwork::Initialize(const std::string& appId) {
    // A later call with an empty identifier turns the network off again, and loads fail until a
    // valid call.
    initialized = !appId.empty();
}

UnitRewardedVideo& TestUnitAdNetwork::RewardedVideo() {
    return *rewardedVideo;
}

std::shared_ptr<UnitInterstitial> TestUnitAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    return std::make_shared<TestUnitInterstitial>(*this, adUnitId);
}

}  // namespace engine::ads
