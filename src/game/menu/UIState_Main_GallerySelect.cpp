/*
 * Runs the step between the main screen and the gallery in which a category is chosen. Entry fades
 * the gallery panel and the picker in together, and exit fades both out. GoToGallery changes the
 * state and then hands the chosen category to the gallery.
 */
#include "game/menu/UIState_Main_GallerySelect.h"

#include "engine/Tween.h"
#include "game/menu/MenuTweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_Main.h"

engine::Task UIState_Main_GallerySelect::Init(MenuUI* UI) {
    menuUI = UI;
    gallery = UI->GetState<UIState_Main_Gallery>();
    co_await engine::NextFrame();
}

void UIState_Main_GallerySelect::OnEnter(MenuUI* UI) {
    menuUI = UI;
    // Activation at 0.6 s falls at the end of the fade, which starts at 0.2 s and lasts 0.4 s.
    menutweens::After(*this, ActivateDelaySeconds, [this] { isActive = true; });
    engine::Handle<engine::FadeGroup> panel = UI->GalleryPanel;
    engine::Handle<engine::FadeGroup> picker = UI->GallerySelect;
    menutweens::After(*this, FadeDelaySeconds, [panel, picker] {
        menutweens::FadeIn(panel.Get(), FadeInSeconds);
        menutweens::FadeIn(picker.Get(), FadeInSeconds);
    });
}

void UIState_Main_GallerySelect::OnExit(MenuUI* UI) {
    menuUI = UI;
    isActive = false;
    // Cancels an activation still pending, which would otherwise set isActive after the state was
    // left.
    engine().Tweens().Kill(this);
    // The picker fades on its own: the gallery, entered next, takes over the panel's fade at once, and
    // the picker must still go.
    menutweens::FadeOutAndHide(UI->GalleryPanel.Get(), FadeOutSeconds, FadeOutDelaySeconds);
    menutweens::FadeOutAndHide(UI->GallerySelect.Get(), FadeOutSeconds, FadeOutDelaySeconds);
}

void UIState_Main_GallerySelect::GoToGallery(int categoryID) {
    MenuUI* UI = menuUI.Get();
    if (!isActive || !UI)
        return;
    // Falls back to a lookup when the handle stored by Init is empty.
    UIState_Main_Gallery* target = gallery ? gallery.Get() : UI->GetState<UIState_Main_Gallery>();
    UI->ChangeState(target);
    // The category is listed after the state change because the gallery's own OnEnter lists its
    // default category, which would replace an earlier choice.
    if (target)
        target->SetupSubgallery(categoryID);
}

void UIState_Main_GallerySelect::GoToMain() {
    if (MenuUI* UI = menuUI.Get(); isActive && UI)
        UI->ChangeState(UI->GetState<UIState_Main_Main>());
}
