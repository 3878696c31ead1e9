/*
 * Tracks the hint on show in activeTutorialObject and swaps hints by fading. SetStage starts the
 * old hint's fade-out before the new one's fade-in, so the two overlap, and a hint is deactivated
 * only when its fade-out completes.
 */
#include "game/menu/Tutorial.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UITweens.h"

void Tutorial::SetStage(int stage) {
    if (activeTutorialObject)
        Disable();
    // The old hint is already fading by now, so a stage without a hint leaves the screen empty.
    if (stage < 0 || static_cast<std::size_t>(stage) >= TutorialObjects.size() || !TutorialObjects[stage]) {
        engine::Log::Warning("Tutorial has no hint for stage " + std::to_string(stage));
        return;
    }
    engine::FadeGroup* hint = TutorialObjects[stage].Get();
    activeTutorialObject = hint;
    hint->gameObject()->SetActive(true);
    // Setting the same stage again has just started a fade-out on this very hint, which must not
    // compete with the fade-in.
    engine::Tweens().Kill(hint);
    engine::TweenFade(*hint, 1, FadeSeconds);
}

void Tutorial::Disable() {
    engine::FadeGroup* hint = activeTutorialObject.Get();
    if (!hint)
        return;
    engine::Tweens().Kill(hint);
    engine::Handle<engine::FadeGroup> fading = hint;
    engine::Handle<Tutorial> self = this;
    engine::TweenFade(*hint, 0, FadeSeconds).OnComplete([self, fading] {
        if (!fading)
            return;
        fading->gameObject()->SetActive(false);
        // A later SetStage may have put another hint on screen meanwhile; that one stays.
        if (self && self->activeTutorialObject == fading)
            self->activeTutorialObject.Reset();
    });
}
