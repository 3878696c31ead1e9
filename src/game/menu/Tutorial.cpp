/*
 * Switches between the per-stage hints by fading their groups in and out. SetStage first sends the
 * current hint out through Disable, then records and shows the new one. Both kill a hint's running
 * tween before starting another, and activeTutorialObject stays set until a fade-out completes.
 */
#include "game/menu/Tutorial.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITweens.h"
#include "game/core/GameTrace.h"

namespace {

// The hint's own words, for whoever traces the game.
std::string hintText(const engine::FadeGroup& hint) {
    const auto* label = hint.gameObject()->GetComponentInChildren<engine::RichTextLabel>(true);
    return label ? label->Text() : std::string();
}

}  // namespace

void Tutorial::SetStage(int stage) {
    if (activeTutorialObject)
        Disable();
    // The old hint is already on its way out here, so a refused stage ends with none on screen.
    // With three hints, stages 0 to 2 pass if their handle is filled; 3 and -1 are refused.
    if (stage < 0 || static_cast<std::size_t>(stage) >= TutorialObjects.size() || !TutorialObjects[stage]) {
        engine::Log::Warning("Tutorial has no hint for stage " + std::to_string(stage));
        return;
    }
    engine::FadeGroup* hint = TutorialObjects[stage].Get();
    activeTutorialObject = hint;
    hint->gameObject()->SetActive(true);
    // Picking the hint that Disable has just begun to fade must cancel that tween, or its end
    // would hide the hint again.
    engine::Tweens().Kill(hint);
    engine::TweenFade(*hint, 1, FadeSeconds);
    if (GameTrace::TutorialHint().HasListeners())
        GameTrace::TutorialHint().Invoke(stage, true, hintText(*hint));
}

int Tutorial::stageOf(const engine::FadeGroup& hint) const {
    for (std::size_t stage = 0; stage < TutorialObjects.size(); ++stage)
        if (TutorialObjects[stage].Get() == &hint)
            return static_cast<int>(stage);
    return -1;
}

void Tutorial::Disable() {
    engine::FadeGroup* hint = activeTutorialObject.Get();
    if (!hint)
        return;
    if (GameTrace::TutorialHint().HasListeners())
        GameTrace::TutorialHint().Invoke(stageOf(*hint), false, hintText(*hint));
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
