/*
 * Puts an ad with one replaceable handler per event on top of TestAd, which does the actual
 * loading and showing. The network gives its own settings object to the ads it creates, so a later
 * change reaches them too. TestAd reports back through callbacks that hold only a weak pointer to
 * the ad and check live() before they call a handler; a step that comes after the ad was disposed
 * or its scene object went away is dropped. Instance() builds the network on first use, and the
 * process-state reset destroys it.
 */
#include "engine/ads/PlacementAds.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"

namespace engine::ads {

namespace {

class TestPlacementAd : public PlacementAd, public std::enable_shared_from_this<TestPlacementAd> {
public:
    TestPlacementAd(AdFormat format, const std::string& placementId,
                    std::shared_ptr<const TestAdSettings> settings)
        : ad(TestPlacementAdNetwork::Name, format, placementId, std::move(settings)), format(format) {}

    void Register(GameObject* object) override {
        owner = object;
        // An empty owner handle alone cannot tell an ad that never had a scene object from one
        // whose object is gone. The flag keeps the first kind live and lets the second fall
        // silent.
        registered = object != nullptr;
    }
    void LoadAd() override {
        // Works only because the factories below use make_shared; without a shared owner the weak
        // pointer would be empty and no load would be reported.
        std::weak_ptr<TestPlacementAd> self = weak_from_this();
        ad.Load([self](const std::string& error) {
            auto ad = self.lock();
            if (!ad || !ad->live())
                return;
            if (error.empty()) {
                // The handler is copied before the call, so it may assign a new function to its
                // own slot while it runs.
                if (auto handler = ad->DidLoad)
                    handler();
            } else if (auto handler = ad->DidFailWithError) {
                handler(error);
            }
        });
    }
    bool IsValid() const override { return ad.IsLoaded(); }
    bool Show() override {
        std::weak_ptr<TestPlacementAd> self = weak_from_this();
        // Each step looks up the handler when it happens, so a handler replaced meanwhile is the one called.
        auto call = [self](std::function<void()> PlacementAd::*slot) {
            return [self, slot] {
                auto ad = self.lock();
                if (!ad || !ad->live())
                    return;
                if (auto handler = (*ad).*slot)
                    handler();
            };
        };
        AdScreen::Callbacks callbacks;
        callbacks.started = call(&PlacementAd::WillLogImpression);
        callbacks.clicked = call(&PlacementAd::DidClick);
        // DidClose takes no argument, so whether the video reached its end is dropped here.
        callbacks.closed = [close = call(&PlacementAd::DidClose)](bool) { close(); };
        return ad.Show(std::move(callbacks));
    }
    void Dispose() override { ad.Release(); }
    bool IsDisposed() const override { return ad.GetState() == TestAd::State::Released; }
    AdFormat Format() const override { return format; }

private:
    // Not released, and its scene object (when it was given one) still there.
    bool live() const { return !IsDisposed() && (!registered || owner); }

    TestAd ad;
    AdFormat format;
    Handle<GameObject> owner;
    bool registered = false;
};

std::unique_ptr<TestPlacementAdNetwork>& current() {
    static std::unique_ptr<TestPlacementAdNetwork> network;
    // The comma expression makes the registration part of a static's initialisation, so it runs
    // once however often current() is called. The reset empties the pointer, and the next
    // Instance() reads the settings afresh.
    static bool registered = (ProcessState::RegisterReset([] { network.reset(); }), true);
    (void)registered;
    return network;
}

}  // namespace

PlacementAdNetwork& PlacementAdNetwork::Current() {
    return TestPlacementAdNetwork::Instance();
}

TestPlacementAdNetwork& TestPlacementAdNetwork::Instance() {
    auto& network = current();
    if (!network) {
        network = std::make_unique<TestPlacementAdNetwork>();
        *network->testMode = TestAdSettings::FromSettings(Settings::Current());
    }
    return *network;
}

std::shared_ptr<PlacementAd> TestPlacementAdNetwork::CreateRewardedVideoAd(const std::string& placementId) {
    return std::make_shared<TestPlacementAd>(AdFormat::RewardedVideo, placementId, testMode);
}

std::shared_ptr<PlacementAd> TestPlacementAdNetwork::CreateInterstitialAd(const std::string& placementId) {
    return std::make_shared<TestPlacementAd>(AdFormat::Interstitial, placementId, testMode);
}

}  // namespace engine::ads
