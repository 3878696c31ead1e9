/*
 * Runs the menu's main screen: it slides the side buttons, title and button panel in and out,
 * leads on to the chapters, gallery and settings, and steps the tutorial. OnEnter reads the stored
 * tutorial stage without changing it; OnExit reads it again and stores one less, so the countdown
 * advances once per visit. The exit's button and panel slides start from a delayed call kept in
 * pendingExit, which the next entry cancels. Navigation is ignored until a delayed activation sets
 * isActive.
 */
#include "game/menu/UIState_Main_Main.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UITweens.h"
#include "game/core/GameTrace.h"
#include "game/menu/BookSelect.h"
#include "game/menu/MenuTweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/Tutorial.h"
#include "game/menu/UIState_Main_ChapterSelect.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_Setting.h"

namespace {

void setCarouselScrolling(MenuUI& ui, bool horizontal) {
    if (ui.BookSelect && ui.BookSelect->scroll)
        ui.BookSelect->scroll->horizontal = horizontal;
}

// Slides a side button's anchored x to `x`; with `hideWhenDone` it is hidden at the end.
void slideX(engine::RectTransform* rect, float x, float seconds, bool hideWhenDone) {
    if (!rect)
        return;
    // An earlier slide has to stop first: left running, one that hides at its end would switch off
    // a button that has just been shown.
    engine::Tweens().Kill(rect);
    engine::Tween& tween = engine::TweenAnchorPosX(*rect, x, seconds).SetEase(engine::Ease::OutCubic);
    if (hideWhenDone) {
        // The object may be destroyed while the slide runs; the handle then tests false and the
        // callback does nothing.
        engine::Handle<engine::GameObject> object = rect->gameObject();
        tween.OnComplete([object] {
            if (object)
                object->SetActive(false);
        });
    } else {
        rect->gameObject()->SetActive(true);
    }
}

}  // namespace

engine::Task UIState_Main_Main::Init(MenuUI* UI) {
    menuUI = UI;
    co_return;
}

// Stage 0 is the special visit: the button panel is hidden and the carousel's horizontal scrolling
// is locked until OnExit. Any other stage, including the -1 used when nothing is stored, slides
// the panel up from -300 to 0. A hint is shown for stages from 0 up.
void UIState_Main_Main::OnEnter(MenuUI* UI) {
    menuUI = UI;
    const int stage = engine::PlayerPrefs::GetInt(TutorialStageKey, -1);
    // On a return within 0.1 s of leaving, the exit's call is still waiting; it would slide the
    // panel and Settingbutton off the screen just entered.
    pendingExit.Kill();

    menutweens::After(*this, ActivateDelaySeconds, [this] { isActive = true; });

    if (engine::RectTransform* panel = UI->ButtonPanel.Get()) {
        if (stage != 0) {
            // Ends an exit slide still in progress, which would work against this one and hide the
            // panel when it finished.
            engine::Tweens().Kill(panel);
            panel->gameObject()->SetActive(true);
            panel->anchoredPosition = {panel->anchoredPosition.x, -300};
            engine::TweenAnchorPosY(*panel, 0, 0.5f).SetEase(engine::Ease::OutCubic).SetDelay(0.2f);
        } else {
            panel->gameObject()->SetActive(false);
        }
    }
    if (stage == 0)
        setCarouselScrolling(*UI, false);

    if (UI->BookSelect)
        UI->BookSelect->EnableAll();
    slideX(UI->Backbutton.Get(), -200, 0.25f, true);
    slideX(UI->Settingbutton.Get(), 5, 0.25f, false);
    if (UI->CharacterSelectTitle)
        engine::TweenAnchorPosY(*UI->CharacterSelectTitle, -40, 0.6f);
    if (stage >= 0 && tutorial)
        tutorial->SetStage(stage);
}

void UIState_Main_Main::OnExit(MenuUI* UI) {
    isActive = false;
    // Drops an activation that is still waiting, so isActive cannot turn true after the exit.
    engine::Tweens().Kill(this);

    engine::Handle<MenuUI> ui = UI;
    // The call is targeted at the UI, not at this state, so killing this state's own tweens does
    // not cancel it; OnEnter does that through the stored handle.
    pendingExit = engine::Tweens()
                      .DelayedCall(
                          0.1f,
                          [ui] {
                              if (!ui)
                                  return;
                              if (engine::RectTransform* panel = ui->ButtonPanel.Get()) {
                                  engine::Tweens().Kill(panel);
                                  // The position is put back once the panel is hidden: a panel
                                  // resting at y 0 slides to -300, is switched off and returns to
                                  // 0 unseen.
                                  const engine::Vec2 home = panel->anchoredPosition;
                                  engine::Handle<engine::RectTransform> rect = panel;
                                  engine::TweenAnchorPosY(*panel, -300, 0.6f)
                                      .SetEase(engine::Ease::OutCubic)
                                      .OnComplete([rect, home] {
                                          if (!rect)
                                              return;
                                          rect->gameObject()->SetActive(false);
                                          rect->anchoredPosition = home;
                                      });
                              }
                              slideX(ui->Backbutton.Get(), BackButtonShownX, 0.2f, false);
                              slideX(ui->Settingbutton.Get(), -200, 0.2f, true);
                          },
                          true)
                      .SetTarget(UI)
                      .Handle();

    if (UI->CharacterSelectTitle)
        engine::TweenAnchorPosY(*UI->CharacterSelectTitle, 80, 0.6f);

    // A stored 2 shows hint 2 on this visit and becomes 1 on leaving, then 0, then -1. From there
    // no hint is shown and nothing more is written.
    const int stage = engine::PlayerPrefs::GetInt(TutorialStageKey, -1);
    engine::Log::Info("Tutorial Stage :" + std::to_string(stage));
    if (stage >= 0) {
        if (stage == 0)
            setCarouselScrolling(*UI, true);
        if (tutorial)
            tutorial->Disable();
        engine::PlayerPrefs::SetInt(TutorialStageKey, stage - 1);
        GameTrace::TutorialStage().Invoke(stage - 1);
    }
}

void UIState_Main_Main::selectBook(int bookID) {
    if (!isActive || !menuUI)
        return;
    if (menuUI->BookSelect)
        menuUI->BookSelect->Select(bookID);
    if (auto* chapterSelect = menuUI->GetState<UIState_Main_ChapterSelect>()) {
        // The row is filled before the change of state, so the chapter screen opens with the
        // chosen book's chapters in place.
        chapterSelect->SetupSubgallery(bookID);
        menuUI->ChangeState(chapterSelect);
    }
}

void UIState_Main_Main::GoToGallery() {
    if (!isActive || !menuUI)
        return;
    if (menuUI->BookSelect)
        menuUI->BookSelect->HideAll();
    engine::Analytics::LogEvent(GalleryEvent);
    if (auto* gallery = menuUI->GetState<UIState_Main_Gallery>())
        menuUI->ChangeState(gallery);
}

void UIState_Main_Main::ShowSettingPopup() {
    if (!isActive || !menuUI)
        return;
    menuUI->ChangeState(menuUI->GetState<UIState_Main_Setting>());
}

void UIState_Main_Main::GoToBookShelf() {}
