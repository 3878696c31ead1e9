// Chapter selection and the gallery in the menu scene, played against the reference server.

#include "scenes/ChapterScreens.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Toggle.h"
#include "game/menu/ChapterList.h"
#include "game/menu/UIState_Main_ChapterSelect.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_Main.h"
#include "scenes/MenuGameFixture.h"

namespace {

using ChapterScreensFlow = menutest::MenuGameFixture;

// A null button and a button without a "Badge" child both give an empty string, so a match with ""
// does not prove that the button exists; the test below looks the buttons up first. A badge that
// is found must carry a RichTextLabel, whose text is returned.
std::string badgeOf(engine::GameObject* button) {
    engine::GameObject* badge = button ? button->Find("Badge") : nullptr;
    return badge ? badge->GetComponent<engine::RichTextLabel>()->Text() : "";
}

TEST_F(ChapterScreensFlow, ABookOpensItsChaptersByStatusAndAChapterItsPopupUpToTheLaunch) {
    newPlayer();
    // The account is given its progress before the menu opens: chapter 1 completed and chapter 2
    // saved at row 30, the two statuses that the badge checks below tell apart.
    completeChapter(1, 1);
    saveChapterAt(1, 2, 30);
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    // A press has no effect until the main screen is active, which comes later than the menu being
    // ready.
    harness.StepFor(0.7);
    ASSERT_TRUE(press(MainMenuScene::BookButtonName(1)));
    EXPECT_EQ(MenuUI::StateName(menu->UI->ActiveState()), "UIState_Main_ChapterSelect");
    harness.StepFor(1.5);

    // Buttons named for presses, in the look of their status; the row brought to chapter 2.
    for (int c = 1; c <= 5; ++c)
        EXPECT_NE(eng.FindObject(ChapterList::ButtonName(1, c)), nullptr) << c;
    EXPECT_EQ(badgeOf(eng.FindObject("bk1_ch1")), "Completed");
    EXPECT_EQ(badgeOf(eng.FindObject("bk1_ch2")), "");
    EXPECT_EQ(menu->UI->ChapterList->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.x,
              -309);

    std::string title;
    std::string text;
    ASSERT_TRUE(press("bk1_ch1"));
    // "Replay" is offered because chapter 1 is completed. The popup's title and text come back
    // through the two pointers and are compared below.
    ASSERT_TRUE(answerPopup("Replay", &title, &text));
    EXPECT_EQ(title, "Harbour");
    EXPECT_EQ(text, "Dusk at the pier.");
    // The replay asks before the restart.
    ASSERT_TRUE(answerPopup("No", &title));
    EXPECT_EQ(title, MainMenu::RestartTitle);

    // The press is itself the condition, so it is tried again until it gets through: an answered
    // popup still catches taps while it fades out.
    ASSERT_TRUE(stepUntil([&] { return press(MainMenuScene::BackButtonName); }));
    EXPECT_EQ(MenuUI::StateName(menu->UI->ActiveState()), "UIState_Main_Main");
}

// The two title bars trade places: the main screen's leaves at once, the chapter selection's comes down
// after a second and goes back up when the player leaves.
TEST_F(ChapterScreensFlow, TheChapterSelectionsTitleBarComesDownAfterASecondAndLeavesWithIt) {
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    harness.StepFor(0.7);
    engine::RectTransform* title = menu->UI->ChapterSelectTitle.Get();
    engine::RectTransform* mainTitle = menu->UI->CharacterSelectTitle.Get();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(mainTitle, nullptr);
    // For both bars y is 80 when put away and -40 when on screen, so the pair of checks shows
    // which of the two is down.
    EXPECT_FLOAT_EQ(title->anchoredPosition.y, 80);
    EXPECT_FLOAT_EQ(mainTitle->anchoredPosition.y, -40);

    ASSERT_TRUE(press(MainMenuScene::BookButtonName(1)));
    // 0.95 s ends just short of the one-second wait. The further 0.7 s brings the total to 1.65 s,
    // which leaves the bar about 0.65 s to slide down.
    harness.StepFor(0.95);
    EXPECT_FLOAT_EQ(title->anchoredPosition.y, 80) << "up during the first second";
    harness.StepFor(0.7);
    EXPECT_FLOAT_EQ(title->anchoredPosition.y, -40);
    EXPECT_FLOAT_EQ(mainTitle->anchoredPosition.y, 80);
    // Waiting, both bars lie wholly above the canvas: no edge of them shows over the other screens.
    const engine::Rect canvas = engine::RectTransform::WorldRectOf(*mainTitle->gameObject()->Parent());
    // A rect's y is its lower edge and grows upwards, so canvas.y + canvas.height is the top of
    // the canvas. A bar put away must start at or above that line, and a bar in use must end at or
    // below it.
    EXPECT_GE(mainTitle->WorldRect().y, canvas.y + canvas.height);
    EXPECT_LE(title->WorldRect().y + title->WorldRect().height, canvas.y + canvas.height)
        << "wholly on screen";

    ASSERT_TRUE(stepUntil([&] { return press(MainMenuScene::BackButtonName); }));
    // Going back has no one-second wait: 0.65 s after the press that got through, both bars have
    // traded places again.
    harness.StepFor(0.65);
    EXPECT_FLOAT_EQ(title->anchoredPosition.y, 80);
    EXPECT_FLOAT_EQ(mainTitle->anchoredPosition.y, -40);
    EXPECT_GE(title->WorldRect().y, canvas.y + canvas.height);
}

TEST_F(ChapterScreensFlow, TheGalleryButtonOpensTheGalleryOnItsFirstTabAndTheBackButtonLeavesIt) {
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    harness.StepFor(0.7);
    ASSERT_TRUE(press(MainMenuScene::GalleryButtonName));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Analytics event 'gallery_button_pressed'"));
    auto* gallery = menu->UI->GetState<UIState_Main_Gallery>();
    EXPECT_EQ(menu->UI->ActiveState(), gallery);
    // The first tab lists category 3, so category numbers are not tab positions counted from zero
    // or one.
    EXPECT_EQ(gallery->ListedCategory(), 3);
    harness.StepFor(1.0);
    EXPECT_FLOAT_EQ(menu->UI->GalleryPanel->alpha, 1);

    ASSERT_TRUE(press(ChapterScreens::CategoriesButtonName));
    harness.StepFor(0.6);
    ASSERT_TRUE(press(ChapterScreens::CategoryButtonName(6)));
    // Choosing a category changes only what is listed; the gallery stays the active state
    // throughout.
    EXPECT_EQ(menu->UI->ActiveState(), gallery);
    EXPECT_EQ(gallery->ListedCategory(), 6);
    harness.StepFor(1.0);
    // TabName takes the category number, as CategoryButtonName does: TabName(4) lists category 4.
    ASSERT_TRUE(press(ChapterScreens::TabName(4)));
    EXPECT_EQ(gallery->ListedCategory(), 4);
    EXPECT_FALSE(gallery->TabToggles[3]->IsOn());

    ASSERT_TRUE(press(MainMenuScene::BackButtonName));
    EXPECT_EQ(MenuUI::StateName(menu->UI->ActiveState()), "UIState_Main_Main");
    // The state changes with the press itself, while the panel gets another 0.2 s before its
    // object must be inactive.
    harness.StepFor(0.2);
    EXPECT_FALSE(menu->UI->GalleryPanel->gameObject()->ActiveSelf());
}

}  // namespace
