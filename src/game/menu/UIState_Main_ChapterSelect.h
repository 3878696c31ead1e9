#pragma once
// Chapter selection: the row of chapter buttons of the book picked on the main screen, each styled by
// the chapter's progress, and the chapter popup that starts, continues or replays the tapped chapter
// through the chapter launch. Its set-up loads the chapter names once per menu scene. Taps do nothing
// until the row has opened.

#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Template.h"
#include "game/account/ChapterStatus.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/ChapterButton.h"
#include "game/menu/ChapterModalPopup.h"
#include "game/menu/ChapterNames.h"
#include "game/menu/Forward.h"

class UIState_Main_ChapterSelect : public BaseUIState<MenuUI> {
public:
    // The book category listed, and that of the bonus books.
    static constexpr int CATEGORY_ID = 1;
    static constexpr int CATEGORY_ID_BONUS = 2;
    // The distance between two buttons of the row.
    static constexpr float ButtonSpacing = 309;
    static constexpr float RowScrollDelaySeconds = 0.1f;
    static constexpr float OpenDelaySeconds = 1.1f;
    static constexpr float OpenSeconds = 0.4f;
    static constexpr float CloseSeconds = 0.6f;
    static constexpr float TitleShownY = -40;
    static constexpr float TitleHiddenY = 80;
    static constexpr float TitleInDelaySeconds = 1;
    static constexpr float TitleInSeconds = 0.6f;
    static constexpr float TitleOutSeconds = 0.4f;
    // More chapters than a book can hold; a catalogue claiming more is cut down to this, with a warning.
    static constexpr int MaxChapters = 1000;
    static constexpr const char* StartLabel = "Start Chapter";
    static constexpr const char* ContinueLabel = "Continue";
    static constexpr const char* ReplayLabel = "Replay";
    static constexpr const char* CancelLabel = "Cancel";

    // Buttons for chapters that can be started or continued, for completed ones, and for all others;
    // the styles of each cycle along the row.
    std::vector<ChapterButtonTemplate> ChapterTemplates;
    std::vector<ChapterButtonTemplate> CompletedTemplates;
    std::vector<ChapterButtonTemplate> LockedTemplates;
    ChapterNames chapterNames;
    engine::Template<ChapterModalPopup> chapterPopupTemplate;

    engine::Task Init(MenuUI* UI) override;
    void OnEnter(MenuUI* UI) override;
    void OnExit(MenuUI* UI) override;

    // Fills the row with the chapters of the book; called before the state is entered.
    void SetupSubgallery(int bookID);
    // The row's tap handler.
    void SelectChapter(int bookID, int chapterid);
    void ConfirmChapterSelection();
    void GoToMain();

    bool IsActive() const { return isActive; }
    const std::shared_ptr<ChapterStatus>& SelectedChapter() const { return selectedChapter; }

private:
    const std::vector<ChapterButtonTemplate>& templatesFor(Progress progress) const;

    engine::Handle<MenuUI> menuUI;
    bool isActive = false;
    std::shared_ptr<ChapterStatus> selectedChapter;
};
