#pragma once
// The bookshelf: an older chapter picker that shows a cover per released chapter of the catalogue's
// first category, the character strip with the affinity bar, and a confirm button captioned with the
// tapped chapter's progress. No menu transition leads here; its set-up still fills the chapter list
// with the covers when the scene carries it.

#include <memory>

#include "engine/Handle.h"
#include "game/account/ChapterStatus.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/ChapterButton.h"
#include "game/menu/Forward.h"

class UIState_Main_Bookshelf : public BaseUIState<MenuUI> {
public:
    static constexpr int CATEGORY_ID = 0;
    static constexpr const char* CoverBundleFolder = "bookcover/";
    static constexpr float ActivateDelaySeconds = 1.2f;
    static constexpr float FrameDelaySeconds = 0.2f;
    static constexpr float FrameSeconds = 0.4f;
    static constexpr float StripHiddenX = -1100;
    static constexpr float StripDelaySeconds = 0.5f;
    static constexpr float StripSeconds = 0.6f;
    static constexpr float ConfirmShownY = 45;
    static constexpr float ConfirmHiddenY = -200;
    static constexpr float ConfirmSeconds = 0.2f;
    // Covers listed per book at most; a catalogue claiming more released chapters is cut down to this.
    static constexpr int MaxCovers = 1000;

    // The cover button each cover archive's picture is shown on.
    ChapterButtonTemplate CoverTemplate;

    engine::Task Init(MenuUI* UI) override;
    void OnEnter(MenuUI* UI) override;
    void OnExit(MenuUI* UI) override;

    void SelectChapter(int bookID, int ChapterID);
    void ConfirmChapterSelection();
    void GoToMain();
    void updateConfirmButton();

    // "bk{book}_ch{chapter}", or "bk{book}_locked" for a chapter that cannot be played yet.
    static std::string CoverName(const ChapterStatus& chapter);

    bool IsActive() const { return isActive; }
    const std::shared_ptr<ChapterStatus>& SelectedChapter() const { return selectedChapter; }

private:
    engine::Handle<MenuUI> menuUI;
    bool isActive = false;
    std::shared_ptr<ChapterStatus> selectedChapter;
    engine::Vec2 frameSize;
    float stripX = 0;
};
