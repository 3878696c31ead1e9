#include "game/menu/UIState_Main_GallerySelect.h"

#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UITweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_Main.h"

namespace {

// Shows the group and fades it in, replacing any fade it had running.
void fadeInGroup(engine::FadeGroup* group, float seconds) {
    if (!group)
        return;
    group->gameObject()->SetActive(true);
    group->engine().Tweens().Kill(group);
    engine::TweenFade(*group, 1, seconds);
}

// Fades the group out after the delay and hides it at the end.
void fadeOutGroup(engine::FadeGroup* group, float delaySeconds, float seconds) {
    if (!group)
        return;
    group->engine().Tweens().Kill(group);
    engine::Handle<engine::FadeGroup> closing(group);
    engine::TweenFade(*group, 0, seconds).SetDelay(delaySeconds).OnComplete([closing] {
        if (engine::FadeGroup* g = closing.Get())
            g->gameObject()->SetActive(false);
    });
}

}  // namespace

engine::Task UIState_Main_GallerySelect::Init(MenuUI* UI) {
    menuUI = UI;
    gallery = UI->GetState<UIState_Main_Gallery>();
    co_await engine::NextFrame();
}

void UIState_Main_GallerySelect::OnEnter(MenuUI* UI) {
    menuUI = UI;
    engine::Handle<UIState_Main_GallerySelect> self(this);
    engine()
        .Tweens()
        .DelayedCall(
            ActivateDelaySeconds,
            [self] {
                if (self)
                    self->isActive = true;
            },
            true)
        .SetTarget(this);
    engine::Handle<engine::FadeGroup> panel = UI->GalleryPanel;
    engine::Handle<engine::FadeGroup> picker = UI->GallerySelect;
    engine()
        .Tweens()
        .DelayedCall(
            FadeDelaySeconds,
            [panel, picker] {
                fadeInGroup(panel.Get(), FadeInSeconds);
                fadeInGroup(picker.Get(), FadeInSeconds);
            },
            true)
        .SetTarget(this);
}

void UIState_Main_GallerySelect::OnExit(MenuUI* UI) {
    menuUI = UI;
    isActive = false;
    engine().Tweens().Kill(this);
    // The picker fades on its own: the gallery, entered next, takes over the panel's fade at once, and
    // the picker must still go.
    fadeOutGroup(UI->GalleryPanel.Get(), FadeOutDelaySeconds, FadeOutSeconds);
    fadeOutGroup(UI->GallerySelect.Get(), FadeOutDelaySeconds, FadeOutSeconds);
}

void UIState_Main_GallerySelect::GoToGallery(int categoryID) {
    MenuUI* UI = menuUI.Get();
    if (!isActive || !UI)
        return;
    UIState_Main_Gallery* target = gallery ? gallery.Get() : UI->GetState<UIState_Main_Gallery>();
    UI->ChangeState(target);
    if (target)
        target->SetupSubgallery(categoryID);
}

void UIState_Main_GallerySelect::GoToMain() {
    if (MenuUI* UI = menuUI.Get(); isActive && UI)
        UI->ChangeState(UI->GetState<UIState_Main_Main>());
}
