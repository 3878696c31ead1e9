#pragma once
// Shows the ad networks' stand-in video on screen while one is up: a full-screen panel with the ad's
// kind and network, a progress bar, the seconds left and a close button. A click on the panel counts
// as a click on the ad; the close button closes it, early before the end. It only mirrors the ad
// screen, which keeps the time.

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class GameObject;
class Image;
class RichTextLabel;
}  // namespace engine

class AdVideoView : public engine::Component {
public:
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::Image> progressFill;
    engine::Handle<engine::RichTextLabel> titleLabel;
    engine::Handle<engine::RichTextLabel> networkLabel;
    engine::Handle<engine::RichTextLabel> countdownLabel;
    engine::Handle<engine::RichTextLabel> closeLabel;

    // The texts it shows for a video with that many seconds left (none once it has ended).
    static const char* Title(bool rewarded) { return rewarded ? "Rewarded video" : "Advertisement"; }
    static std::string Countdown(double secondsLeft, bool ended);
    static const char* CloseText(bool ended) { return ended ? "Close" : "Skip"; }

protected:
    void LateUpdate() override;

private:
    std::uint64_t shownVideo = 0;
    int shownSeconds = 0;
};
