/*
 * Serves rewarded videos by placement from one network object that is built on first use and
 * dropped on a process-state reset. A caller initializes it with a non-empty identifier, then asks
 * IsReady, which creates and loads the placement's ad. GetPlacementContent only looks up what
 * IsReady made, and wraps a loaded ad so that showing it reports one of three results.
 */
#include "engine/ads/GameAds.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine::ads {

namespace {

class TestVideoContent : public ShowAdPlacementContent {
public:
    explicit TestVideoContent(TestAd& ad) : ad(ad) {}

    void Show(std::function<void(ShowResult)> finished) override {
        // Shared because two places need the handler: the closed callback, which is moved into the
        // ad, and the failure branch below when the ad refuses to show.
        auto done = std::make_shared<std::function<void(ShowResult)>>(std::move(finished));
        AdScreen::Callbacks callbacks;
        callbacks.closed = [done](bool reachedEnd) {
            if (*done)
                (*done)(reachedEnd ? ShowResult::Finished : ShowResult::Skipped);
        };
        if (!ad.Show(std::move(callbacks)) && *done)
            (*done)(ShowResult::Failed);
    }

private:
    TestAd& ad;
};

std::unique_ptr<TestGameAdNetwork>& current() {
    static std::unique_ptr<TestGameAdNetwork> network;
    // The static's initializer registers the reset just once. After a reset the pointer is empty,
    // so the next Instance() builds a network with no placements and reads the settings again.
    static bool registered = (ProcessState::RegisterReset([] { network.reset(); }), true);
    (void)registered;
    return network;
}

}  // namespace

std::string_view ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            return "Finished";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Failed:
            return "Failed";
    }
    return "Failed";
}

GameAdNetwork& GameAdNetwork::Current() {
    return TestGameAdNetwork::Instance();
}

TestGameAdNetwork& TestGameAdNetwork::Instance() {
    auto& network = current();
    if (!network) {
        network = std::make_unique<TestGameAdNetwork>();
        *network->testMode = TestAdSettings::FromSettings(Settings::Current());
    }
    return *network;
}

TestGameAdNetwork::~TestGameAdNetwork() = default;

void TestGameAdNetwork::Initialize(const std::string& gameId, bool) {
    initialized = !gameId.empty();
    if (!initialized)
        Log::Info("The video ad network was given no game identifier; it serves no ads");
}

TestAd& TestGameAdNetwork::placement(const std::string& placementId) {
    auto& ad = placements[placementId];
    if (!ad)
        ad = std::make_unique<TestAd>(Name, AdFormat::RewardedVideo, placementId, testMode);
    return *ad;
}

bool TestGameAdNetwork::IsReady(const std::string& placementId) {
    if (!initialized)
        return false;
    TestAd& ad = placement(placementId);
    // Without an engine the time is 0, and the callback below records no failure time, so a failed
    // placement with no earlier record loads again at the next question.
    const double now = Engine::Current() ? Engine::Current()->unscaledTime() : 0;
    // A placement loads by itself and again after every show. After a no fill it waits before it
    // tries again, as the network's own retries do, rather than at every question.
    bool load = ad.GetState() == TestAd::State::Unloaded || ad.GetState() == TestAd::State::Shown;
    if (ad.GetState() == TestAd::State::Failed) {
        auto failed = noFillAt.find(placementId);
        // With a no fill at 12 s, a question at 16 s starts nothing (4 < 5), while one at 17 s
        // loads again.
        load = failed == noFillAt.end() || now - failed->second >= NoFillRetrySeconds;
    }
    if (load)
        ad.Load([this, placementId](const std::string& error) {
            if (error.empty())
                noFillAt.erase(placementId);
            else if (Engine* engine = Engine::Current())
                noFillAt[placementId] = engine->unscaledTime();
        });
    return ad.IsLoaded();
}

std::shared_ptr<PlacementContent> TestGameAdNetwork::GetPlacementContent(const std::string& placementId) {
    if (initialized) {
        auto found = placements.find(placementId);
        if (found != placements.end() && found->second->IsLoaded())
            return std::make_shared<TestVideoContent>(*found->second);
    }
    // Plain content, not null, so callers must check for the video type before showing.
    return std::make_shared<PlacementContent>();
}

}  // namespace engine::ads
