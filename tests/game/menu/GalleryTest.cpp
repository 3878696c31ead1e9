/*
 * Takes the gallery state from entry through its tabs and the picker to the return from a CG
 * chapter. Each test brings the menu up online and then compares the listed entries, written as
 * button name, space, picture name. After a change of category the list is read one frame step
 * later. Tabs and picker ignore input until their entry time has passed, so the waits between
 * calls are part of what is tested.
 */
#include "game/menu/UIState_Main_Gallery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/account/GameStatus.h"
#include "game/menu/ChapterScreensFixture.h"
#include "game/menu/MainMenu.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

class GalleryTest : public ChapterScreensFixture {
protected:
    MainMenu* mainMenu = nullptr;

    void SetUp() override {
        // The base set-up comes first because it creates the engine objects and the ui that the
        // next lines use.
        ChapterScreensFixture::SetUp();
        // The driver only launches here: disabled, its start-up never runs.
        engine::GameObject* driver = eng.CreateObject("MainMenu");
        mainMenu = driver->AddComponent<MainMenu>();
        mainMenu->SetEnabled(false);
        ui->MainMenu = mainMenu;
        publish();
    }
    // The assertion leaves only this helper when it fails; the calling test still goes on.
    void enterGallery() {
        ASSERT_TRUE(initMenuOnline());
        ui->ChangeState(gallery);
    }
    // TabToggles is indexed by the category number itself, while the result starts at 0: element 0
    // is category 3 and element 4 is category 7.
    std::vector<bool> tabs() const {
        std::vector<bool> on;
        for (int category = 3; category <= 7; ++category)
            on.push_back(gallery->TabToggles[category]->IsOn());
        return on;
    }
};

TEST_F(GalleryTest, UnlockedCGsShowTheirThumbnailAndPlayLockedOnesShowItBlurredAndIgnoreTaps) {
    enterGallery();
    EXPECT_EQ(listed(cgList),
              (std::vector<std::string>{"bk31_ch1 cg_dravo_1_thumb_blur", "bk32_ch1 cg_dravo_2_thumb"}));

    tap(cgList, "bk31_ch1");
    // The locked tap must leave the chapter null, otherwise the check after the second tap could
    // pass on a leftover value.
    EXPECT_EQ(GameStatus::Instance()->CurrentChapter, nullptr);
    // A thumbnail works before the state is active.
    EXPECT_FALSE(gallery->IsActive());
    tap(cgList, "bk32_ch1");
    ASSERT_NE(GameStatus::Instance()->CurrentChapter, nullptr);
    // The button name bk32_ch1 leads to the save data of book 32, chapter 1.
    EXPECT_EQ(GameStatus::Instance()->CurrentChapter, account->GetSaveData(32, 1));
    EXPECT_EQ(GameStatus::Instance()->CurrentChapterType(), GameStatus::ChapterType::CG);
}

TEST_F(GalleryTest, TabsWaitForTheFirstSecondAndAMissingThumbnailLeavesTheButtonWithoutAPicture) {
    enterGallery();
    LogCapture log;
    gallery->TabToggles[6]->SetIsOn(true);
    // The toggle itself is on now, but the state is not active yet and stays on its first
    // category, 3.
    EXPECT_EQ(gallery->ListedCategory(), 3);
    harness.StepFor(1.0);
    ASSERT_TRUE(gallery->IsActive());
    // The toggle is still on from the ignored attempt, so it goes off first to make the next call
    // a real change.
    gallery->TabToggles[6]->SetIsOn(false);
    gallery->TabToggles[6]->SetIsOn(true);
    EXPECT_EQ(gallery->ListedCategory(), 6);
    harness.Step();
    EXPECT_EQ(listed(cgList), (std::vector<std::string>{"bk61_ch1 cg_iskor_1_thumb_blur"}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SetupGallery6"));

    // The key turns the thumbnail sharp, which the archive lacks: no picture, still a button.
    account->MergeKeyValue("cg_iskor_1", "unlocked");
    // Asking for the category already shown builds the list again, which is how the new key
    // reaches the thumbnail.
    gallery->IskorTabToggle(true);
    harness.Step();
    // The trailing space is the separator with an empty picture name behind it.
    EXPECT_EQ(listed(cgList), (std::vector<std::string>{"bk61_ch1 "}));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "cg_iskor_1_thumb"));
    tap(cgList, "bk61_ch1");
    EXPECT_EQ(GameStatus::Instance()->CurrentChapterType(), GameStatus::ChapterType::CG);

    // A category the catalogue lacks lists nothing.
    gallery->MerrikTabToggle(true);
    harness.Step();
    EXPECT_TRUE(listed(cgList).empty());
}

TEST_F(GalleryTest, ThePickerOpensTheGalleryOnTheChosenCategoryAndGoesAwayItself) {
    enterGallery();
    harness.StepFor(1.0);
    gallery->GoToGallerySelect();
    EXPECT_EQ(ui->ActiveState(), picker);
    picker->GoToGallery(6);  // not active yet
    EXPECT_EQ(ui->ActiveState(), picker);
    // The picker's entry ends within these 0.6 s, after which the same call is accepted.
    harness.StepFor(0.6);
    EXPECT_FLOAT_EQ(ui->GallerySelect->alpha, 1);
    picker->GoToGallery(6);
    EXPECT_EQ(ui->ActiveState(), gallery);
    harness.Step();
    EXPECT_EQ(listed(cgList), (std::vector<std::string>{"bk61_ch1 cg_iskor_1_thumb_blur"}));
    // Both panels fade after the change of state, so their final look is checked a second later.
    harness.StepFor(1.0);
    EXPECT_FALSE(ui->GallerySelect->gameObject()->ActiveSelf());
    EXPECT_TRUE(ui->GalleryPanel->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->GalleryPanel->alpha, 1);
}

TEST_F(GalleryTest, BackFromACGTheMenuOpensOnTheGalleryListingItsCategoryWithItsTabOn) {
    // The saved chapter and its CG type are set before the menu starts, since they decide which
    // state it opens on.
    GameStatus::Instance()->CurrentChapter = account->GetSaveData(61, 1);
    GameStatus::Instance()->SetCurrentChapterType(GameStatus::ChapterType::CG);
    ASSERT_TRUE(initMenuOnline());
    EXPECT_EQ(ui->ActiveState(), gallery);
    EXPECT_EQ(gallery->ListedCategory(), 6);
    // The fourth of the categories 3 to 7 is 6, the one book 61 is listed under.
    EXPECT_EQ(tabs(), (std::vector<bool>{false, false, false, true, false}));
    harness.Step();
    EXPECT_EQ(listed(cgList), (std::vector<std::string>{"bk61_ch1 cg_iskor_1_thumb_blur"}));

    // A CG book the catalogue no longer holds opens the main screen.
    GameStatus::Instance()->CurrentChapter = account->GetSaveData(99, 1);
    // Leaves the gallery first, so that the state seen after the second set-up was chosen by that
    // set-up.
    ui->ChangeState(nullptr);
    ASSERT_TRUE(initMenuOnline());
    EXPECT_EQ(ui->ActiveState(), mainState);
}

}  // namespace
