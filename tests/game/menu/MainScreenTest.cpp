/*
 * Checks how the main screen is entered and left: the tutorial hint that goes with the stored
 * stage, the delay before its buttons work, and the slides of the panel, the side buttons and the
 * title. Each test runs the menu's set-up, waits for the entry animation and leaves through
 * ShowSettingPopup. That call does nothing until the entry has run, so a wait that is too short
 * leaves the menu where it was.
 */
#include "game/menu/UIState_Main_Main.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/menu/MenuFixture.h"

namespace {

using MainScreenTest = MenuFixture;

TEST_F(MainScreenTest, TheTutorialCountsDownEachTimeThePlayerLeavesTheMainScreen) {
    // The stage is stored before the set-up because the main screen is entered at the end of it.
    prefs.SetInt("TUTORIAL_STAGE", 2);
    initMenu();
    engine::LogCapture capture;
    // The stage is also the index of the hint: stage 2 shows hint 2 and leaving stores 1, then 0,
    // then -1, which has no hint.
    for (int stage : {2, 1, 0}) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(ui->ActiveState(), mainState);
        harness.StepFor(0.7);
        EXPECT_EQ(tutorial->ActiveTutorialObject(), tutorial->TutorialObjects[stage].Get());
        EXPECT_FLOAT_EQ(tutorial->TutorialObjects[stage]->alpha, 1);
        // Stage 0 keeps the player on the carousel: no button panel, and the carousel does not scroll.
        EXPECT_EQ(ui->ButtonPanel->gameObject()->ActiveSelf(), stage != 0);
        EXPECT_EQ(books->scroll->horizontal, stage != 0);

        mainState->ShowSettingPopup();
        ASSERT_EQ(ui->ActiveState(), settingState);
        EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), stage - 1);
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Tutorial Stage :" + std::to_string(stage)));
        // The carousel scrolls again after leaving, even from stage 0, which had locked it.
        EXPECT_TRUE(books->scroll->horizontal);
        // The wait covers the fade of the hint and also the entry of the settings state, which
        // ignores GoToMain before that.
        harness.StepFor(0.7);
        EXPECT_FALSE(tutorial->TutorialObjects[stage]->gameObject()->ActiveSelf());
        EXPECT_EQ(tutorial->ActiveTutorialObject(), nullptr);
        settingState->GoToMain();
    }
    harness.StepFor(1);
    EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), -1);
    EXPECT_EQ(tutorial->ActiveTutorialObject(), nullptr);
    EXPECT_TRUE(ui->ButtonPanel->gameObject()->ActiveSelf());
    mainState->ShowSettingPopup();
    // Leaving once more must not count on from -1 to -2.
    EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), -1) << "the finished tutorial stays finished";
}

TEST_F(MainScreenTest, ButtonsDoNothingUntilTheEntryAnimationRanEvenWithTheGamePaused) {
    initMenu();
    // A time scale of 0 stops game time, so the entry can finish only if it runs on real time.
    eng.SetTimeScale(0);
    // The buttons are still dead at 0.65 s and work at 0.70 s, which pins the entry time between
    // the two.
    harness.StepFor(0.65);
    mainState->ShowSettingPopup();
    EXPECT_EQ(ui->ActiveState(), mainState);
    harness.StepFor(0.05);
    mainState->ShowSettingPopup();
    EXPECT_EQ(ui->ActiveState(), settingState);
    EXPECT_FALSE(mainState->IsActive()) << "inactive the moment it is left";
}

TEST_F(MainScreenTest, LeavingSlidesThePanelOutAndTheBackButtonIn) {
    initMenu();
    harness.StepFor(1);
    EXPECT_FLOAT_EQ(ui->ButtonPanel->anchoredPosition.y, 0);
    EXPECT_FALSE(ui->Backbutton->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->Settingbutton->anchoredPosition.x, 5);
    EXPECT_FLOAT_EQ(ui->CharacterSelectTitle->anchoredPosition.y, -40);

    mainState->ShowSettingPopup();
    // At 0.08 s the 0.1 s delay is not over; the next wait brings the total to 0.88 s, when the
    // slides have ended.
    harness.StepFor(0.08);
    EXPECT_FALSE(ui->Backbutton->gameObject()->ActiveSelf()) << "the slide waits 0.1 s";
    harness.StepFor(0.8);
    EXPECT_FALSE(ui->ButtonPanel->gameObject()->ActiveSelf());
    // Position and visibility are separate: the panel is hidden and then moved back to y 0.
    EXPECT_FLOAT_EQ(ui->ButtonPanel->anchoredPosition.y, 0) << "put back where it was for the next entry";
    EXPECT_TRUE(ui->Backbutton->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->Backbutton->anchoredPosition.x, 4);
    EXPECT_FALSE(ui->Settingbutton->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->CharacterSelectTitle->anchoredPosition.y, 80);
}

TEST_F(MainScreenTest, ReenteringAtOnceKeepsThePanelOnScreen) {
    initMenu();
    harness.StepFor(1);
    // Exit and entry start in the same frame. The panel's slide out must not hide it later, so the
    // test waits well past the end of both animations.
    ui->ChangeState(mainState);
    harness.StepFor(1.5);
    EXPECT_TRUE(ui->ButtonPanel->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->ButtonPanel->anchoredPosition.y, 0);
    EXPECT_TRUE(ui->Settingbutton->gameObject()->ActiveSelf());
}

}  // namespace
