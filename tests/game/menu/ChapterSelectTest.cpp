/*
 * Runs the chapter selection state against a menu loaded from the local server. Tests publish the
 * archives, run the menu's set-up, fill the row with SetupSubgallery and then enter the state.
 * From there they check the buttons, the popup a tap opens, the opening and closing of the frame,
 * and the reloading of the names archive.
 */
#include "game/menu/UIState_Main_ChapterSelect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/menu/ChapterScreensFixture.h"
#include "game/popup/NetworkAlert.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

class ChapterSelectTest : public ChapterScreensFixture {
protected:
    // The menu set up, the row of book 1 filled and chapter selection entered and open.
    void openBook1() {
        publish();
        ASSERT_TRUE(initMenuOnline());
        chapterSelect->SetupSubgallery(1);
        ui->ChangeState(chapterSelect);
        // Stepping 1.5 s plays the whole opening; until it ends the state is not active and a tap
        // selects nothing.
        harness.StepFor(1.5);
        ASSERT_TRUE(chapterSelect->IsActive());
    }
    Popup* shown() const { return popups->ActivePopup(); }
};

TEST_F(ChapterSelectTest, ButtonsTakeTheTemplateOfTheirStatusAndTheRowScrollsToTheLastPlayableChapter) {
    publish();
    ASSERT_TRUE(initMenuOnline());
    LogCapture log;
    chapterSelect->SetupSubgallery(1);
    std::vector<std::string> expected;
    // Chapters 1 to 4 are completed, 5 is open as the last playable one, and 6 to 12 lie past the
    // player's progress.
    for (int c = 1; c <= 12; ++c)
        expected.push_back("bk1_ch" + std::to_string(c) + " " +
                           (c <= 4   ? "done"
                            : c == 5 ? "open_b"
                                     : "locked"));
    EXPECT_EQ(listed(chapterList), expected);
    // The scroll target is logged when the row is filled: chapter 5 is four steps of 309 along,
    // hence -1236.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "-1236"));

    // Named from the chapter names once shown; a chapter without a record gets no title.
    ui->ChangeState(chapterSelect);
    harness.Step();
    EXPECT_EQ(button(chapterList, "bk1_ch1")->chapterTitleLabel->Text(), "Harbour");
    EXPECT_EQ(button(chapterList, "bk1_ch5")->chapterNumberLabel->Text(), "05");
    EXPECT_EQ(button(chapterList, "bk1_ch2")->chapterTitleLabel->Text(), "");

    // The row moves 0.1 s later, so that chapter 5 sits where chapter 1 did.
    auto* row = rectOf(chapterList->gameObject());
    EXPECT_FLOAT_EQ(row->anchoredPosition.x, 0);
    // One frame has already run since the state was entered, so one dt is taken off the 0.1 s.
    harness.StepFor(0.1 - harness.dt);
    EXPECT_FLOAT_EQ(row->anchoredPosition.x, -309 * 4);

    // A new book replaces the row; one the main category does not hold leaves it empty.
    chapterSelect->SetupSubgallery(31);
    harness.Step();
    // Book 31 is in the catalogue, but under category 3.
    EXPECT_TRUE(listed(chapterList).empty());
}

TEST_F(ChapterSelectTest, TheChapterPopupOffersWhatTheChapterStatusAllows) {
    openBook1();
    struct Case {
        int chapter;
        const char* title;
        const char* text;
        const char* number;
        const char* positive;
    };
    // Chapter 6 is in the catalogue's reach only after a change: it starts as an unplayed chapter.
    BookList::Instance()->category_list->front().book_list.front().ApplyJson(
        nlohmann::json{{"chapter_id", 6}});
    // The row was filled while progress ended at 5, yet chapter 6 now opens a popup, so the status
    // is read at the tap. A completed chapter gives Replay, a started one Continue, and one
    // without a status record Start Chapter.
    for (const Case& c : {Case{1, "Harbour", "Dusk at the pier.", "01", "Replay"},
                          Case{5, "Lanterns", "The festival night.", "05", "Continue"},
                          Case{6, "", "", "06", "Start Chapter"}}) {
        tap(chapterList, "bk1_ch" + std::to_string(c.chapter));
        Popup* popup = shown();
        ASSERT_NE(popup, nullptr) << c.chapter;
        EXPECT_EQ(popup->KindName(), "ChapterModalPopup");
        EXPECT_EQ(popup->Title(), c.title);
        EXPECT_EQ(popup->Content(), c.text);
        EXPECT_EQ(popup->Buttons(), (std::vector<std::string>{c.positive, "Cancel"}));
        EXPECT_EQ(static_cast<ChapterModalPopup*>(popup)->chapterNumberLabel->Text(), c.number);
        EXPECT_EQ(chapterSelect->SelectedChapter()->chapter_id, c.chapter);
        // Waits out the popup's fade-in, during which the press would be refused.
        harness.StepFor(0.6);
        ASSERT_TRUE(popup->Press("Cancel"));
        ASSERT_TRUE(stepUntil([&] { return shown() == nullptr; }, 60));
    }

    // A locked chapter is selected and shows nothing.
    LogCapture log;
    // Even with progress moved to 6, chapter 9 is out of reach.
    tap(chapterList, "bk1_ch9");
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(chapterSelect->SelectedChapter()->chapter_id, 9);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Selected1 9"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Locked"));
}

TEST_F(ChapterSelectTest, TapsDuringTheOpeningOnlyLogAndTheStateTurnsActiveWhenTheRowHasOpened) {
    publish();
    ASSERT_TRUE(initMenuOnline());
    chapterSelect->SetupSubgallery(1);
    auto* frame = ui->ChapterListRect.Get();
    const engine::Vec2 size = frame->sizeDelta;
    ui->ChangeState(chapterSelect);
    EXPECT_TRUE(frame->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(frame->sizeDelta.x, 0);

    LogCapture log;
    // With the 0.05 s stepped below this makes 1.5 s, so the tap falls just before the opening
    // ends.
    harness.StepFor(1.45);
    tap(chapterList, "bk1_ch5");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Selected1 5"));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(chapterSelect->SelectedChapter(), nullptr);
    EXPECT_FALSE(chapterSelect->IsActive());
    harness.StepFor(0.05);
    EXPECT_TRUE(chapterSelect->IsActive());
    EXPECT_EQ(frame->sizeDelta, size);

    // Leaving shrinks the frame away, hides it and gives it back its size.
    ui->ChangeState(mainState);
    EXPECT_FALSE(chapterSelect->IsActive());
    harness.StepFor(0.6);
    EXPECT_FALSE(frame->gameObject()->ActiveSelf());
    EXPECT_EQ(frame->sizeDelta, size);
}

TEST_F(ChapterSelectTest, TheNamesArchiveIsLoadedAgainAfterEachNetworkAlertUntilItComes) {
    content.Publish(server, "Android/1.0.3");
    server.Remove("Android/1.0.3/chapternames");
    // The set-up runs as a task that advances with the frames, so it can wait on the alert while
    // the test presses the button.
    engine::TaskRef init = ui->StartTask(ui->Init());
    ASSERT_TRUE(stepUntil([&] { return shown() && shown()->CanBePressed(); }));
    EXPECT_EQ(shown()->Title(), NetworkAlert::Title);
    EXPECT_EQ(shown()->Content(), NetworkAlert::Content);

    // A second failure brings the alert back.
    ASSERT_TRUE(shown()->Press(NetworkAlert::Button));
    ASSERT_TRUE(stepUntil([&] { return shown() && shown()->CanBePressed(); }));
    // The set-up is still waiting: it neither gives up nor goes on without the names.
    EXPECT_FALSE(init.IsDone());

    // The archive has to be back before the press, since the press starts the next load.
    publish();
    ASSERT_TRUE(shown()->Press(NetworkAlert::Button));
    ASSERT_TRUE(stepUntil([&] { return init.IsDone(); }));
    EXPECT_EQ(chapterSelect->chapterNames.getName(1, 5), "Lanterns");
}

}  // namespace
