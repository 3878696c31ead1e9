#pragma once
// The full-screen video that the ad network stand-ins show: one at a time, a few seconds long, watched
// to the end or closed early. It plays on unscaled time through the current engine's tweens, so a
// paused game does not stop it. The desktop player draws it and forwards clicks; the headless runner
// sets an answer that closes every video by itself. It also carries the stand-ins' notices (loads,
// shows, closes) for whoever reports them; it knows nothing of rewards, which are the game's business.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"

namespace engine::ads {

enum class AdFormat : std::uint8_t { RewardedVideo, Interstitial };
std::string_view AdFormatName(AdFormat format);

// Who closes a video: a person, or the runner in their place.
enum class AdAnswer : std::uint8_t { Person, WatchToEnd, CloseEarly };

// What a stand-in did, as one line of its activity.
enum class AdStep : std::uint8_t { Loading, Loaded, LoadFailed, Shown, Ended, Clicked, Closed };
std::string_view AdStepName(AdStep step);

struct AdNotice {
    std::string_view network;
    AdFormat format;
    AdStep step;
    std::string_view detail;  // the error of a failed load
    bool completed = false;   // a close after the video played to its end
};

class AdScreen {
public:
    struct Video {
        std::uint64_t id = 0;
        std::string network;
        AdFormat format = AdFormat::RewardedVideo;
        double lengthSeconds = 0;
        double startedAt = 0;  // unscaled engine time
        bool reachedEnd = false;
    };
    // The showing network's side of a video; each may be empty. `started` runs on the first frame the
    // video is up, `ended` when it has played to its end, `closed` when it leaves the screen.
    struct Callbacks {
        std::function<void()> started;
        std::function<void()> ended;
        std::function<void()> clicked;
        std::function<void(bool reachedEnd)> closed;
    };

    // How long the runner's "close" answer lets a video play before it closes it.
    static constexpr double CloseEarlyAfterSeconds = 1.0;

    // The process-wide screen; a new engine starts it afresh (no video, a person answers).
    static AdScreen& Current();

    // Puts a video up. False, and nothing shown, while another video is up or without an engine.
    bool Show(std::string network, AdFormat format, double lengthSeconds, Callbacks callbacks);
    const Video* Showing() const { return showing ? &video : nullptr; }
    double ElapsedSeconds() const;
    double RemainingSeconds() const;

    // The close button; before the end it closes the video early. Nothing without a video.
    void Close();
    // A click on the video itself.
    void Click();

    void SetAnswer(AdAnswer value) { answer = value; }
    AdAnswer Answer() const { return answer; }

    // Every stand-in's activity, in the order it happened.
    static void Report(const AdNotice& notice);
    Event<const AdNotice&> Activity;

private:
    void start(std::uint64_t id);
    void reachEnd(std::uint64_t id);
    void later(double seconds, std::function<void()> action);

    Video video;
    Callbacks callbacks;
    bool showing = false;
    bool startedCalled = false;
    AdAnswer answer = AdAnswer::Person;
    std::uint64_t lastId = 0;
    // Delayed calls of a screen that a new engine replaced are dropped with it.
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

}  // namespace engine::ads
