/*
 * Swaps two backgrounds by order and timing: the old one goes behind its siblings and turns clear
 * only after 0.2 s, when the 0.1 s fade of the new one is already over.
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
    engine::Image* chosen = BGs[static_cast<std::size_t>(index)].Get();
    // Choosing the background on show again keeps it: only one that is replaced drops away.
    if (engine::Image* old = activeBG.Get(); old && old != chosen) {
        old->gameObject()->SetAsFirstSibling();
        // A fade-in still running on the old picture would otherwise keep raising its alpha.
        engine().Tweens().Kill(old);
        engine::TweenColor(*old, withAlpha(old->color, 0), 0).SetDelay(VanishDelaySeconds);
    }
    activeBG = chosen;
    if (chosen)
        engine::TweenColor(*chosen, withAlpha(chosen->color, 1), FadeInSeconds);
}
