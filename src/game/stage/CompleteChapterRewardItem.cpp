/*
 * Parks the content off screen on activation, then slides it to its indented place once SetContent
 * supplies order and text.
 */
#include "game/stage/CompleteChapterRewardItem.h"

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/ui/UITweens.h"

void CompleteChapterRewardItem::OnEnable() {
    engine::RectTransform* rect = content.Get();
    if (!rect)
        return;
    engine().Tweens().Kill(rect);
    rect->SetAnchoredX(OffscreenX);
}

void CompleteChapterRewardItem::SetContent(int lineOrder, const std::string& text) {
    order = lineOrder;
    if (engine::RichTextLabel* line = label.Get())
        line->SetText(text);
    // With the defaults, order 2 ends at x = 50 after a 0.3 s delay; order 0 ends at 0 undelayed.
    if (engine::RectTransform* rect = content.Get())
        engine::TweenAnchorPosX(*rect, static_cast<float>(order) * IndentPerLine, SlideDuration)
            .SetDelay(static_cast<float>(order) * SlideDelayPerLine);
}
