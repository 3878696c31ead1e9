/*
 * Takes one video at a time from start to close by means of delayed calls on unscaled time. Show
 * stores the video and schedules its start, its end and, if asked for, an early close; each step
 * posts a notice and then runs the network's callback. Reaching the end does not take the video
 * down: it stays up until Close runs, by a person or by the answer set.
 */
#include "engine/ads/AdScreen.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace engine::ads {

namespace {

std::unique_ptr<AdScreen>& currentScreen() {
    static std::unique_ptr<AdScreen> screen;
    // The static initialiser registers the reset a single time, on the first call.
    static bool registered = (ProcessState::RegisterReset([] { screen.reset(); }), true);
    (void)registered;
    return screen;
}

}  // namespace

std::string_view AdFormatName(AdFormat format) {
    return format == AdFormat::RewardedVideo ? "rewarded" : "interstitial";
}

std::string_view AdStepName(AdStep step) {
    switch (step) {
        case AdStep::Loading:
            return "AdLoading";
        case AdStep::Loaded:
            return "AdLoaded";
        case AdStep::LoadFailed:
            return "AdLoadFailed";
        case AdStep::Shown:
            return "AdShown";
        case AdStep::Ended:
            return "AdEnded";
        case AdStep::Clicked:
            return "AdClicked";
        case AdStep::Closed:
            return "AdClosed";
    }
    return "Ad";
}

AdScreen& AdScreen::Current() {
    auto& screen = currentScreen();
    if (!screen)
        screen = std::make_unique<AdScreen>();
    return *screen;
}

void AdScreen::Report(const AdNotice& notice) {
    Current().Activity.Invoke(notice);
}

void AdScreen::later(double seconds, std::function<void()> action) {
    if (!Engine::Current())
        return;
    // The actions hold a raw `this`, so the weak token is what keeps a pending call from reaching
    // a destroyed screen. Holding `life` strongly here would defeat that.
    std::weak_ptr<int> alive = life;
    Tweens()
        .DelayedCall(
            static_cast<float>(seconds),
            [alive, action = std::move(action)] {
                if (!alive.expired())
                    action();
            },
            true)
        .SetTarget(this, std::weak_ptr<const void>(life));
}

bool AdScreen::Show(std::string network, AdFormat format, double lengthSeconds, Callbacks showCallbacks) {
    Engine* engine = Engine::Current();
    if (showing || !engine)
        return false;
    video = Video{++lastId, std::move(network), format, std::max(0.0, lengthSeconds), engine->unscaledTime(),
                  false};
    callbacks = std::move(showCallbacks);
    showing = true;
    startedCalled = false;
    const std::uint64_t id = video.id;
    // Even with no delay this waits for a tween step, so Show returns before `started` runs.
    later(0, [this, id] { start(id); });
    later(video.lengthSeconds, [this, id] { reachEnd(id); });
    // Half the length caps the wait: a 30 s video closes after 1 s, a 1 s video after 0.5 s. This
    // answer is read when the video goes up, WatchToEnd when it ends.
    if (answer == AdAnswer::CloseEarly)
        later(std::min(CloseEarlyAfterSeconds, video.lengthSeconds / 2), [this, id] {
            if (showing && video.id == id)
                Close();
        });
    return true;
}

void AdScreen::start(std::uint64_t id) {
    // Calls left over from a closed video can fire while a later one is up; the id tells them
    // apart.
    if (!showing || video.id != id || startedCalled)
        return;
    startedCalled = true;
    Report({video.network, video.format, AdStep::Shown, {}});
    // Runs a copy, because the callback may call Close, which empties `callbacks`.
    if (auto started = callbacks.started)
        started();
}

void AdScreen::reachEnd(std::uint64_t id) {
    if (!showing || video.id != id || video.reachedEnd)
        return;
    // Makes sure Shown comes before Ended, even for a video of zero length.
    start(id);
    video.reachedEnd = true;
    Report({video.network, video.format, AdStep::Ended, {}});
    if (auto ended = callbacks.ended)
        ended();
    // Checked again because `ended` may have closed this video or put up another.
    if (answer == AdAnswer::WatchToEnd && showing && video.id == id)
        Close();
}

double AdScreen::ElapsedSeconds() const {
    Engine* engine = Engine::Current();
    if (!showing || !engine)
        return 0;
    return std::clamp(engine->unscaledTime() - video.startedAt, 0.0, video.lengthSeconds);
}

double AdScreen::RemainingSeconds() const {
    return showing ? video.lengthSeconds - ElapsedSeconds() : 0;
}

void AdScreen::Click() {
    if (!showing)
        return;
    Report({video.network, video.format, AdStep::Clicked, {}});
    if (auto clicked = callbacks.clicked)
        clicked();
}

void AdScreen::Close() {
    if (!showing)
        return;
    // A video closed in the frame it went up has still been seen, as a network counts it.
    start(video.id);
    // Cleared before anyone is told, so that the `closed` callback can show the next video at
    // once. That overwrites `video` and `callbacks`, hence the local copies; the notice's network
    // name points into `closedVideo`.
    showing = false;
    const Video closedVideo = video;
    Callbacks closing = std::move(callbacks);
    callbacks = {};
    AdNotice notice{closedVideo.network, closedVideo.format, AdStep::Closed, {}};
    notice.completed = closedVideo.reachedEnd;
    Report(notice);
    if (closing.closed)
        closing.closed(closedVideo.reachedEnd);
}

}  // namespace engine::ads
