/*
 * Slides a notice bar and its icon into view, then out again after ShownSeconds. Both move by
 * their anchored y between a hidden and a shown height, and each new move first stops the running
 * one.
 */
#include "game/popup/NotificationBar.h"

#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITweens.h"

namespace {

void stopMoves(engine::RectTransform* rect) {
    if (rect)
        rect->engine().Tweens().Kill(rect);
}

void slide(engine::RectTransform* rect, float height, float durationSeconds, float delaySeconds) {
    if (!rect)
        return;
    engine::TweenAnchorPosY(*rect, height, durationSeconds)
        .SetDelay(delaySeconds)
        .SetEase(engine::Ease::OutCubic);
}

}  // namespace

// Running moves are stopped before the parts are placed, or a tween would carry them off the
// hidden height again.
void NotificationBar::Start() {
    for (engine::RectTransform* rect : {BGRect.Get(), IconRect.Get()})
        stopMoves(rect);
    if (BGRect)
        BGRect->SetAnchoredY(BarHiddenHeight);
    if (IconRect)
        IconRect->SetAnchoredY(IconHiddenHeight);
}

void NotificationBar::ShowNotification(const std::string& content) {
    // Without an instance the notice is dropped.
    if (NotificationBar* bar = Instance())
        bar->ShowText(content);
}

void NotificationBar::ShowText(const std::string& content) {
    if (TextLabel)
        TextLabel->SetText(content);
    show();
    engine::Handle<NotificationBar> self(this);
    engine()
        .Tweens()
        .DelayedCall(
            ShownSeconds,
            [self] {
                if (NotificationBar* bar = self.Get())
                    bar->hide();
            },
            true)
        .SetTarget(this);
    // Listeners are told even when there is no text label to show the notice.
    NoticeShown.Invoke(content);
}

void NotificationBar::show() {
    stopMoves(BGRect.Get());
    stopMoves(IconRect.Get());
    // The bar starts 0.1 s late and takes 0.4 s, so it arrives together with the icon at 0.5 s.
    slide(BGRect.Get(), BarShownHeight, 0.4f, 0.1f);
    slide(IconRect.Get(), IconShownHeight, 0.5f, 0);
}

void NotificationBar::hide() {
    stopMoves(BGRect.Get());
    stopMoves(IconRect.Get());
    // On the way out the bar leads and the icon follows 0.1 s later.
    slide(BGRect.Get(), BarHiddenHeight, 0.4f, 0);
    slide(IconRect.Get(), IconHiddenHeight, 0.4f, 0.1f);
}
