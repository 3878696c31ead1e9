/*
 * Holds back the Continue button while the panel fades in. OnEnable makes the group transparent
 * and not interactable, and the end of the fade makes it interactable; PressContinue checks the
 * button's state before it fires the click event.
 */
#include "game/story/ChapterCompletePanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UITweens.h"

ChapterCompletePanel* ChapterCompletePanel::Showing() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->FindObjectOfType<ChapterCompletePanel>() : nullptr;
}

void ChapterCompletePanel::Awake() {
    if (!group)
        group = gameObject()->GetComponent<engine::FadeGroup>();
}

void ChapterCompletePanel::OnEnable() {
    engine::FadeGroup* fade = group.Get();
    if (!fade)
        return;
    // The story under it stops taking taps at once; Continue only once the panel can be read.
    engine().Tweens().Kill(fade);
    // Set after the old fade is killed, so a panel switched on again starts from transparent.
    fade->alpha = 0;
    fade->interactable = false;
    fade->blocksInput = true;
    engine::Handle<engine::FadeGroup> handle(fade);
    engine::TweenFade(*fade, 1, FadeInSeconds).OnComplete([handle] {
        if (engine::FadeGroup* g = handle.Get())
            g->interactable = true;
    });
}

bool ChapterCompletePanel::CanBePressed() const {
    const engine::Button* button = continueButton.Get();
    return IsActiveAndEnabled() && button && button->IsActiveAndEnabled() && button->IsInteractable();
}

bool ChapterCompletePanel::PressContinue() {
    if (!CanBePressed())
        return false;
    // CanBePressed has just found the button, so the handle needs no check of its own.
    continueButton->onClick.Invoke();
    return true;
}
