/*
 * Fills one message bubble and points it to its sender's side. ShowText sets every part anew,
 * because pooled bubbles are reused, and parts that are not assigned are skipped. The text goes in
 * before the body is resized, since the target height is measured from it.
 */
#include "game/text/IMMessageBox.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/text/TextDisplay.h"

namespace {

void setHorizontalScale(engine::Component* component, float x) {
    if (component)
        component->gameObject()->transform.localScale = {x, 1, 1};
}

}  // namespace

void IMMessageBox::ShowText(const std::string& content, bool left, engine::Color bgColor,
                            const std::optional<Picture>& icon) {
    SetDirection(left);
    if (BGSprite)
        BGSprite->color = bgColor;
    if (Icon) {
        // Without an icon the image is switched off, or a reused bubble would show its last
        // sender.
        Icon->gameObject()->SetActive(icon.has_value());
        if (icon)
            Icon->sprite = icon->name;
    }
    if (contentText)
        contentText->ShowText(content);
    if (engine::RectTransform* rect = contentRect.Get()) {
        engine().Tweens().Kill(rect);
        // The size is what the rect covers; the size delta absorbs whatever its anchors already span.
        const engine::Vec2 size = rect->Size();
        const engine::Vec2 target{size.x, ExpectedHeight()};
        // With a size of 100, a size delta of 20 and a text height of 180, the delta goes to 100;
        // the width stays.
        engine::TweenSizeDelta(*rect, rect->sizeDelta + (target - size), ResizeSeconds);
    }
}

void IMMessageBox::SetDirection(bool left) {
    const float scaleX = left ? 1.0f : -1.0f;
    setHorizontalScale(BGSprite.Get(), scaleX);
    setHorizontalScale(BGShadow.Get(), scaleX);
    if (Icon)
        if (auto* iconRect = Icon->gameObject()->GetComponent<engine::RectTransform>())
            iconRect->anchoredPosition.x = left ? LeftIconX : RightIconX;
    if (boxRect)
        boxRect->anchoredPosition.x = left ? LeftBoxX : RightBoxX;
}

float IMMessageBox::ExpectedHeight() const {
    return contentText ? contentText->PreferedHeight() : 0.0f;
}
