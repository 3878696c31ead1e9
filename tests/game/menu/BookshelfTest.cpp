/*
 * Follows the chapter bookshelf from its cover list to the confirm button and back out. The
 * fixture publishes cover archives and opens the menu online; the test then reads the list, enters
 * the shelf state, taps chapters and leaves. Entry and button movements take time, so the harness
 * is stepped before their results are checked.
 */
#include "game/menu/UIState_Main_Bookshelf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/content/AssetBundleManager.h"
#include "game/menu/ChapterScreensFixture.h"

namespace {

class BookshelfTest : public ChapterScreensFixture {
protected:
    UIState_Main_Bookshelf* shelf = nullptr;
    engine::RichTextLabel* caption = nullptr;

    // The base class goes first because it supplies the ui and content used here.
    void SetUp() override {
        ChapterScreensFixture::SetUp();
        shelf = ui->gameObject()->AddComponent<UIState_Main_Bookshelf>();
        shelf->CoverTemplate = styled("cover");
        ui->ChapterConfirmButtonRect = rect("ConfirmButton");
        ui->ChapterConfirmButtonRect->anchoredPosition.y = UIState_Main_Bookshelf::ConfirmHiddenY;
        caption = label(canvas, "ConfirmCaption");
        ui->ChapterConfirmButtonText = caption;
        ui->CharacterMenus = rect("CharacterMenus");
        // Chapters 1 to 5 get a cover of their own; later ones have to fall back on bk1_locked.
        for (int c = 1; c <= 5; ++c)
            content.Add("bookcover/bk1_ch" + std::to_string(c),
                        contenttest::pack({{"bk1_ch" + std::to_string(c) + ".png", "p"}}));
        content.Add("bookcover/bk1_locked", contenttest::pack({{"bk1_locked.png", "p"}}));
        // Comes last, so the published content includes the covers added above.
        publish();
    }
};

TEST_F(BookshelfTest, ListsACoverPerReleasedChapterAndCaptionsTheConfirmButtonWithTheTappedChapter) {
    ASSERT_TRUE(initMenuOnline());
    // An entry is the button's name, then its picture: "bk1_ch5 bk1_ch5" for chapter 5, but
    // "bk1_ch6 bk1_locked" for chapter 6.
    std::vector<std::string> expected;
    for (int c = 1; c <= 12; ++c)
        expected.push_back("bk1_ch" + std::to_string(c) + " " +
                           (c <= 5 ? "bk1_ch" + std::to_string(c) : std::string("bk1_locked")));
    EXPECT_EQ(listed(chapterList), expected);
    // The cover archives go once their picture is on a button.
    EXPECT_FALSE(AssetBundleManager::Instance()->BundleLoaded("bookcover/bk1_ch1"));
    EXPECT_FALSE(AssetBundleManager::Instance()->BundleLoaded("bookcover/bk1_locked"));

    ui->ChangeState(shelf);
    tap(chapterList, "bk1_ch1");
    EXPECT_EQ(shelf->SelectedChapter(), nullptr) << "taps wait for the entry";
    harness.StepFor(1.2);
    engine::RectTransform* confirm = ui->ChapterConfirmButtonRect.Get();
    // One finished chapter, the one in progress and one still closed; the button stays up from tap
    // to tap while its caption changes.
    for (const auto& [chapter, text] : std::vector<std::pair<std::string, std::string>>{
             {"bk1_ch1", "Completed"}, {"bk1_ch5", "Playing"}, {"bk1_ch9", "Locked"}}) {
        tap(chapterList, chapter);
        harness.StepFor(0.2);
        EXPECT_EQ(caption->Text(), text) << chapter;
        EXPECT_FLOAT_EQ(confirm->anchoredPosition.y, UIState_Main_Bookshelf::ConfirmShownY);
    }

    // Leaving drops the selection and sends the button away.
    ui->ChangeState(mainState);
    // The selection is gone at once, while the button needs the 0.6 s below to slide down before
    // it is switched off.
    EXPECT_EQ(shelf->SelectedChapter(), nullptr);
    harness.StepFor(0.6);
    EXPECT_FALSE(confirm->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(confirm->anchoredPosition.y, UIState_Main_Bookshelf::ConfirmHiddenY);
    EXPECT_FALSE(ui->CharacterMenus->gameObject()->ActiveSelf());
}

}  // namespace
