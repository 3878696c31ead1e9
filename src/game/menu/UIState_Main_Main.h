#pragma once
// The main screen: the book carousel, the bottom button panel, the title bar, the settings button and
// the first-run hints. Entering slides them in and shows the tutorial stage still to show; leaving
// slides them out and counts the tutorial down. Its buttons do nothing until the entry animation ran.

#include "engine/Handle.h"
#include "engine/Tween.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/Forward.h"

class UIState_Main_Main : public BaseUIState<MenuUI> {
public:
    // The book category of the main story books, and of the bonus books.
    static constexpr int CATEGORY_ID = 1;
    static constexpr int CATEGORY_ID_BONUS = 2;
    static constexpr const char* TutorialStageKey = "TUTORIAL_STAGE";
    static constexpr float ActivateDelaySeconds = 0.7f;
    // Where leaving the main screen slides the back button.
    static constexpr float BackButtonShownX = 4;
    // Reported, without parameters, when the player opens the gallery.
    static constexpr const char* GalleryEvent = "gallery_button_pressed";

    engine::Handle<Tutorial> tutorial;

    engine::Task Init(MenuUI* UI) override;
    void OnEnter(MenuUI* UI) override;
    void OnExit(MenuUI* UI) override;

    // Bound to the main screen's buttons; each does nothing while the state is not active.
    void selectBook(int bookID);
    void GoToGallery();
    void ShowSettingPopup();
    void GoToBookShelf();

    bool IsActive() const { return isActive; }

private:
    engine::Handle<MenuUI> menuUI;
    bool isActive = false;
    // The slide-out of the last exit, which must not run after a quick return.
    engine::TweenHandle pendingExit;
};
