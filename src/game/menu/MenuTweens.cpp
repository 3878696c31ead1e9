/*
 * Wraps the tween engine so that callbacks can outlast the objects they act on. Each callback
 * holds a handle and tests it when it fires, because the widget or owner may be destroyed
 * meanwhile. The fades and the resize first kill their target's running tweens; After does not, so
 * one owner can have several actions pending.
 */
#include "game/menu/MenuTweens.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"

namespace menutweens {

void After(engine::Component& owner, float seconds, std::function<void()> action) {
    engine::Handle<engine::Component> alive(&owner);
    owner.engine()
        .Tweens()
        .DelayedCall(
            seconds,
            [alive, action = std::move(action)] {
                if (alive)
                    action();
            },
            true)
        .SetTarget(&owner);
}

void FadeIn(engine::FadeGroup* group, float seconds) {
    if (!group)
        return;
    group->gameObject()->SetActive(true);
    // A pending FadeOutAndHide would otherwise reach its end and hide the group just shown.
    group->engine().Tweens().Kill(group);
    engine::TweenFade(*group, 1, seconds);
}

void FadeOutAndHide(engine::FadeGroup* group, float seconds, float delaySeconds) {
    if (!group)
        return;
    group->engine().Tweens().Kill(group);
    engine::Handle<engine::FadeGroup> closing(group);
    engine::TweenFade(*group, 0, seconds).SetDelay(delaySeconds).OnComplete([closing] {
        if (engine::FadeGroup* g = closing.Get())
            g->gameObject()->SetActive(false);
    });
}

void ResizeAndHide(engine::RectTransform& rect, engine::Vec2 end, float seconds, engine::Vec2 restore) {
    rect.engine().Tweens().Kill(&rect);
    engine::Handle<engine::RectTransform> closing(&rect);
    engine::TweenSizeDelta(rect, end, seconds).SetEase(engine::Ease::OutCubic).OnComplete([closing, restore] {
        if (engine::RectTransform* r = closing.Get()) {
            r->gameObject()->SetActive(false);
            // The size is put back only once the object is inactive, so the jump is not seen and
            // the next showing starts from `restore`.
            r->sizeDelta = restore;
        }
    });
}

}  // namespace menutweens
