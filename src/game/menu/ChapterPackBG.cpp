/*
 * Crossfades by tweening only the alpha of the old and new images, keeping their colours.
 */
#include "game/menu/ChapterPackBG.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITweens.h"

namespace {

engine::Color withAlpha(engine::Color c, float alpha) {
    c.a = alpha;
    return c;
}

}  // namespace

void ChapterPackBG::SetActive(int index) {
    if (index < 0 || index >= static_cast<int>(BGs.size()))
        return;
    if (engine::Image* old = activeBG.Get()) {
        old->gameObject()->SetAsFirstSibling();
        engine().Tweens().Kill(old);
        // A tween of zero length after a delay is a timed switch: the old image stays as it is for
        // 0.2 s, by which time the new one has finished its 0.1 s fade.
        engine::TweenColor(*old, withAlpha(old->color, 0), 0).SetDelay(VanishDelaySeconds);
    }
    activeBG = BGs[static_cast<std::size_t>(index)];
    if (engine::Image* next = activeBG.Get())
        engine::TweenColor(*next, withAlpha(next->color, 1), FadeInSeconds);
}
