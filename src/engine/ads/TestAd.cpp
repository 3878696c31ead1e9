/*
 * Runs one ad through its states: a load is a delayed call that ends in Loaded or Failed, and a
 * show hands the video to the AdScreen and ends in Shown when it closes. A failed or shown ad can
 * be loaded again, while Released is final. The delayed call and the close callback can come after
 * the ad is destroyed, so both test a weak reference to its life token before they touch its
 * state.
 */
#include "engine/ads/TestAd.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Tween.h"
#include "engine/ads/GameAds.h"
#include "engine/ads/PlacementAds.h"
#include "engine/ads/UnitAds.h"

namespace engine::ads {

TestAdSettings TestAdSettings::FromSettings(const Settings& settings) {
    TestAdSettings s;
    s.fills = settings.GetBool("ADS_TEST_FILL", s.fills);
    // Negative delays become 0, and a video lasts at least 0.1 seconds: settings of -2 and 0 give
    // 0 and 0.1.
    s.loadSeconds =
        std::max(0.0f, settings.GetFloat("ADS_TEST_LOAD_SECONDS", static_cast<float>(s.loadSeconds)));
    s.noFillError = settings.GetString("ADS_TEST_NO_FILL_ERROR", s.noFillError);
    s.videoSeconds =
        std::max(0.1f, settings.GetFloat("ADS_TEST_VIDEO_SECONDS", static_cast<float>(s.videoSeconds)));
    return s;
}

void SetAllTestAdsFill(bool fills) {
    // Instance() creates a network that does not exist yet, so its settings are read before this
    // value replaces them and cannot overwrite it later.
    TestPlacementAdNetwork::Instance().testMode->fills = fills;
    TestUnitAdNetwork::Instance().testMode->fills = fills;
    TestGameAdNetwork::Instance().testMode->fills = fills;
}

TestAd::TestAd(std::string network, AdFormat format, std::string unitId,
               std::shared_ptr<const TestAdSettings> settings)
    : network(std::move(network)), format(format), unitId(std::move(unitId)), settings(std::move(settings)) {}

TestAd::~TestAd() = default;

void TestAd::Load(std::function<void(const std::string& error)> done) {
    if (state == State::Loading || state == State::Loaded || state == State::Showing ||
        state == State::Released || !Engine::Current())
        return;
    state = State::Loading;
    AdScreen::Report({network, format, AdStep::Loading, {}});
    // The outcome is fixed when the load starts; changing the fill setting during the delay
    // affects the next load only.
    const bool fills = settings->fills && !unitId.empty();
    const std::string error = unitId.empty() ? std::string("No ad unit identifier") : settings->noFillError;
    std::weak_ptr<int> alive = life;
    Tweens()
        .DelayedCall(
            static_cast<float>(settings->loadSeconds),
            [this, alive, fills, error, done = std::move(done)] {
                if (alive.expired() || state != State::Loading)
                    return;
                state = fills ? State::Loaded : State::Failed;
                AdScreen::Report({network, format, fills ? AdStep::Loaded : AdStep::LoadFailed,
                                  fills ? std::string_view{} : std::string_view(error)});
                if (done)
                    done(fills ? std::string() : error);
            },
            true)
        .SetTarget(this, std::weak_ptr<const void>(life));
}

bool TestAd::Show(AdScreen::Callbacks callbacks) {
    if (state != State::Loaded)
        return false;
    std::weak_ptr<int> alive = life;
    auto closed = std::move(callbacks.closed);
    // The state changes before the caller's callback runs, so a close handler can call Load at
    // once; in Showing it would be ignored. The test for Showing keeps a released ad released.
    callbacks.closed = [this, alive, closed = std::move(closed)](bool reachedEnd) {
        if (!alive.expired() && state == State::Showing)
            state = State::Shown;
        if (closed)
            closed(reachedEnd);
    };
    if (!AdScreen::Current().Show(network, format, settings->videoSeconds, std::move(callbacks)))
        return false;
    // Set only once the screen has accepted the video; a refused ad stays Loaded and can be shown
    // later.
    state = State::Showing;
    return true;
}

void TestAd::Release() {
    // Nothing is cancelled: a pending load finds the state changed and ends without calling done,
    // while a video already up still reports its close.
    state = State::Released;
}

}  // namespace engine::ads
