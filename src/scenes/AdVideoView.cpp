/*
 * Every frame the view compares the ad screen with what it last displayed: it first matches the
 * panel's visibility, then moves the bar, and rewrites texts only when the video or the whole
 * second differs.
 */
#include "scenes/AdVideoView.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/ads/AdScreen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"

std::string AdVideoView::Countdown(double secondsLeft, bool ended) {
    if (ended)
        return "";
    // Rounds up, so 4.2 shows as "5 s". The small subtraction keeps a rounding error such as
    // 5.0000001 from showing as 6.
    return std::to_string(static_cast<int>(std::ceil(secondsLeft - 1e-6))) + " s";
}

void AdVideoView::LateUpdate() {
    const engine::ads::AdScreen& screen = engine::ads::AdScreen::Current();
    const engine::ads::AdScreen::Video* video = screen.Showing();
    engine::GameObject* shown = panel.Get();
    if (!shown)
        return;
    if (shown->ActiveSelf() != (video != nullptr))
        shown->SetActive(video != nullptr);
    if (!video)
        return;
    const bool rewarded = video->format == engine::ads::AdFormat::RewardedVideo;
    // A video without a positive length shows a full bar, which also avoids dividing by zero.
    if (engine::Image* fill = progressFill.Get())
        fill->SetFillAmount(video->lengthSeconds > 0
                                ? static_cast<float>(screen.ElapsedSeconds() / video->lengthSeconds)
                                : 1.0f);
    // The texts change once per video and once a second; the bar moves every frame.
    const int secondsLeft =
        video->reachedEnd ? -1 : static_cast<int>(std::ceil(screen.RemainingSeconds() - 1e-6));
    if (video->id == shownVideo && secondsLeft == shownSeconds)
        return;
    if (video->id != shownVideo) {
        if (engine::RichTextLabel* title = titleLabel.Get())
            title->SetText(Title(rewarded));
        if (engine::RichTextLabel* network = networkLabel.Get())
            network->SetText("Test ad from the " + video->network + " network");
    }
    shownVideo = video->id;
    shownSeconds = secondsLeft;
    if (engine::RichTextLabel* countdown = countdownLabel.Get())
        countdown->SetText(Countdown(screen.RemainingSeconds(), video->reachedEnd));
    if (engine::RichTextLabel* close = closeLabel.Get())
        close->SetText(CloseText(video->reachedEnd));
}
