/*
 * Checks the two-option choice box from the script row that shows it to the branch that plays
 * afterwards. A pick is sent to the server as a key and value, and the row is done only once that
 * save succeeds; then play jumps to the row of the picked option. Other tests cover the wait
 * before options take presses, skipping over a choice, and the look of the options: pictures,
 * price, share and timer ring. Most picks are followed by stepping until the row log grows,
 * because the save's reply takes frames to arrive.
 */
#include "game/text/ChoiceDialogueBox.h"

#include "ChoiceFixture.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "game/text/ChoiceDialogueBoxCommand.h"

using namespace dialogue_testing;

namespace {

class ChoiceTest : public ChoiceFixture {};

}  // namespace

TEST_F(ChoiceTest, PickingRightSavesTheKeyWaitsForTheSaveAndPlaysTheRightBranch) {
    Load(RouteChoiceRows());
    std::vector<std::string> chosen;
    choice->Chosen.Add([&](ChoiceDialogueBox&, ChoiceSide side) { chosen.push_back(ChoiceSideName(side)); });
    system->PlayRow();
    ASSERT_EQ(manager->ActiveBox(), choice);
    EXPECT_EQ(Left()->contentText->Text(), "Stay");
    EXPECT_EQ(Right()->contentText->Text(), "<b>Go</b>");
    EXPECT_EQ(Right()->NextDesID, 200);
    EXPECT_EQ(Right()->DependentKey, "route");
    EXPECT_EQ(Right()->DependentValue, "go");
    // Until this time has passed, Press is refused, so every test that picks an option waits
    // first.
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);

    engine::LogCapture log;
    ASSERT_TRUE(choice->Press(ChoiceSide::Right));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "CLICK!"));
    EXPECT_EQ(chosen, (std::vector<std::string>{"right"}));
    // The save holds the overlay up until the server has taken it; the row waits for it.
    EXPECT_TRUE(LoadingBar::IsLoading());
    EXPECT_EQ(account->GetKeyValue("route"), "");
    // The log holds only "play 10" at this point, so a second entry means the row has moved on.
    ASSERT_TRUE(StepUntil([this] { return rows.size() > 1; }));
    EXPECT_EQ(account->GetKeyValue("route"), "go");
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10", "done 10", "play 200"}));
    EXPECT_EQ(server.SavedKeys(), (std::vector<std::string>{"route=go"}));
}

// A refused save must not lose the pick or let play continue: the row stays open, the loading
// overlay stays up and a popup offers the retry. Confirming it sends the same value again without
// another press on the option.
TEST_F(ChoiceTest, APickWhoseSaveFailsStaysOnTheChoiceRowUntilARetryGoesThrough) {
    server.refusing = true;
    Load(RouteChoiceRows());
    system->PlayRow();
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);
    ASSERT_TRUE(choice->Press(ChoiceSide::Left));
    ASSERT_TRUE(StepUntil([this] { return popups->ActivePopup() && popups->ActivePopup()->CanBePressed(); }));
    EXPECT_EQ(popups->ActivePopup()->Title(), "Opps");
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10"}));
    EXPECT_TRUE(LoadingBar::IsLoading());
    // The server has to accept saves again before the confirm, or the retry would be refused as
    // well.
    server.refusing = false;
    ASSERT_TRUE(popups->ActivePopup()->PressConfirm());
    ASSERT_TRUE(StepUntil([this] { return rows.size() > 1; }));
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10", "done 10", "play 100"}));
    EXPECT_EQ(account->GetKeyValue("route"), "stay");
    // The server's list includes the refused attempt, so one pick with one retry appears twice.
    EXPECT_EQ(server.SavedKeys(), (std::vector<std::string>{"route=stay", "route=stay"}));
}

TEST_F(ChoiceTest, OptionsTakeNoPressUntilOneAndAHalfSecondsAfterTheBoxShows) {
    Load(RouteChoiceRows(R"("delay": 0.5)"));
    system->PlayRow();
    // The command's own delay of 0.5 seconds comes first, and the wait for presses is counted from
    // the moment the box shows, not from the start of the row.
    EXPECT_NE(manager->ActiveBox(), choice);
    harness.StepFor(0.5);
    ASSERT_EQ(manager->ActiveBox(), choice);
    // This stops 0.05 seconds short of the limit. The single frame stepped for the click below is
    // shorter than that, so the click still comes too early.
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds - 0.05);
    EXPECT_FALSE(choice->Press(ChoiceSide::Left));
    // A real click on the option does nothing either.
    eng.Input().QueuePointerDown({550, 550}, 0);
    eng.Input().QueuePointerUp({550, 550}, 0);
    harness.Step();
    EXPECT_EQ(account->GetKeyValue("route"), "");
    harness.StepFor(0.05);
    EXPECT_TRUE(choice->fadeGroup->blocksInput);
    // The same point that did nothing before now hits the left option, whose value is "stay".
    eng.Input().QueuePointerDown({550, 550}, 0);
    eng.Input().QueuePointerUp({550, 550}, 0);
    ASSERT_TRUE(StepUntil([this] { return rows.size() > 1; }));
    EXPECT_EQ(account->GetKeyValue("route"), "stay");
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10", "done 10", "play 100"}));
}

TEST_F(ChoiceTest, AnOptionIsTakenOncePerShowing) {
    // Rows 100 and 200 get no commands, so play rests on the branch row and nothing further is
    // logged.
    Load({{10, RouteChoiceRows()[0].second}, {100, ""}, {200, ""}});
    system->PlayRow();
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);
    EXPECT_TRUE(choice->Press(ChoiceSide::Left));
    // The first press uses up the whole box, not just its own side, so the other option is refused
    // even while the save is still under way.
    EXPECT_FALSE(choice->Press(ChoiceSide::Right));
    ASSERT_TRUE(StepUntil([this] { return rows.size() > 1; }));
    EXPECT_EQ(server.SavedKeys(), (std::vector<std::string>{"route=stay"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10", "done 10", "play 100"}));
}

TEST_F(ChoiceTest, ABoxHiddenBeforeItWasPressableNeverCatchesTaps) {
    Load(RouteChoiceRows());
    system->PlayRow();
    harness.StepFor(0.5);
    // Hiding comes before the moment the options would be enabled. The two seconds that follow run
    // past that moment, so an enabling step left pending would show up as an invisible box that
    // takes input.
    manager->HideDialogueText();
    harness.StepFor(2);
    EXPECT_FALSE(choice->fadeGroup->interactable);
    EXPECT_FALSE(choice->fadeGroup->blocksInput);
    EXPECT_FLOAT_EQ(choice->fadeGroup->alpha, 0);
}

// Skipping shows no box and asks nothing: it compares the stored value with the options to find
// the branch. Only an exact match with the right option leads to row 200; "GO" differs in case
// from "go" and takes the left branch, as an empty value does.
TEST_F(ChoiceTest, FastForwardTakesTheStoredBranchAndTheLeftOneOtherwise) {
    struct Case {
        const char* stored;
        const char* branch;
    };
    for (const Case c :
         {Case{"go", "done 200"}, Case{"stay", "done 100"}, Case{"", "done 100"}, Case{"GO", "done 100"}}) {
        SCOPED_TRACE(c.stored);
        account->MergeKeyValue("route", c.stored);
        Load(RouteChoiceRows());
        // The log would otherwise still hold the rows of the previous case.
        rows.clear();
        ASSERT_TRUE(system->SkipToRow(300));
        EXPECT_EQ(rows, (std::vector<std::string>{"done 10", c.branch, "play 300"}));
        EXPECT_NE(manager->ActiveBox(), choice);
    }
}

TEST_F(ChoiceTest, PictureChoicesShowTheDimmerAndFramesAndTextChoicesLowerThePlates) {
    // Despite its name this gives the plate's anchored y position, not its size.
    auto plateHeight = [](TextChoiceButton* button) {
        return button->TextchoiceBackgroundObject->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    };
    ChoiceDialogueBoxCommand command;
    command.leftSprite = Picture{"cg/harbour"};
    command.rightSprite = Picture{"cg/roof"};
    // The same box is shown three times without being rebuilt, so each showing must also undo what
    // the one before it set, such as the frames and the sprites.
    manager->ShowDialogueText<ChoiceDialogueBox>(command.Contents());
    EXPECT_TRUE(choice->ImageChoiceDimmer->ActiveSelf());
    for (TextChoiceButton* button : {Left(), Right()}) {
        EXPECT_TRUE(button->ImagechoiceBackgroundObject->ActiveSelf());
        EXPECT_FLOAT_EQ(plateHeight(button), 135);
    }
    EXPECT_EQ(Right()->ChoiceImage->sprite, "cg/roof");

    command.leftSprite.reset();
    command.rightSprite.reset();
    manager->ShowDialogueText<ChoiceDialogueBox>(command.Contents());
    EXPECT_FALSE(choice->ImageChoiceDimmer->ActiveSelf());
    for (TextChoiceButton* button : {Left(), Right()}) {
        EXPECT_FALSE(button->ImagechoiceBackgroundObject->ActiveSelf());
        EXPECT_FLOAT_EQ(plateHeight(button), 15);
        EXPECT_EQ(button->ChoiceImage->sprite, "");
    }

    // One picture is enough for the dimmer.
    command.rightSprite = Picture{"cg/roof"};
    // Frames are decided for each option and the dimmer for the box: with a picture on the right
    // only, the dimmer is on while the left frame stays off.
    manager->ShowDialogueText<ChoiceDialogueBox>(command.Contents());
    EXPECT_TRUE(choice->ImageChoiceDimmer->ActiveSelf());
    EXPECT_FALSE(Left()->ImagechoiceBackgroundObject->ActiveSelf());
}

TEST_F(ChoiceTest, APricedOptionTakesNothingUntilItIsPaid) {
    Load(RouteChoiceRows());
    system->PlayRow();
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);
    // The price is set after the wait, on an option that already takes presses, so only the price
    // can hold the pick back.
    Right()->SetRequiredGem(20);
    EXPECT_EQ(Right()->gemLabel->Text(), "20");
    engine::LogCapture log;
    // Press returns true here although nothing is picked, so its result alone does not tell
    // whether a choice was made. The refused attempt does not use up the box either, as the same
    // option is taken once it is paid.
    EXPECT_TRUE(choice->Press(ChoiceSide::Right));
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Info, "costs 20 diamonds and is not paid for"));
    EXPECT_FALSE(LoadingBar::IsLoading());
    harness.StepFor(0.5);
    EXPECT_EQ(server.Saves(), 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10"}));

    Right()->SetPaidedChoice(true);
    EXPECT_EQ(Right()->gemLabel->Text(), "0");
    EXPECT_TRUE(choice->Press(ChoiceSide::Right));
    ASSERT_TRUE(StepUntil([this] { return rows.back() == "play 200"; }));
    EXPECT_EQ(account->GetKeyValue("route"), "go");
}

TEST_F(ChoiceTest, WithoutACurrentChapterThePickIsNotSavedButTheBranchPlays) {
    GameStatus::Instance()->CurrentChapter = nullptr;
    Load(RouteChoiceRows());
    system->PlayRow();
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);
    EXPECT_TRUE(choice->Press(ChoiceSide::Right));
    // No frame is stepped after the press: with no save to wait for, the branch row starts within
    // the press itself.
    EXPECT_EQ(rows.back(), "play 200");
    EXPECT_EQ(server.Saves(), 0);
}

TEST_F(ChoiceTest, TheShareShowsAtMostOneDecimalWithoutNeedlessZeros) {
    struct Case {
        float value;
        const char* shown;
    };
    for (const Case c : {Case{3.14f, "3.1%"}, Case{0.5f, ".5%"}, Case{40, "40%"}, Case{0, "0%"},
                         Case{0.04f, "0%"}, Case{99.96f, "100%"}, Case{12.05f, "12.1%"}}) {
        SCOPED_TRACE(c.value);
        Left()->SetPercentage(c.value);
        EXPECT_EQ(Left()->percentageText->Text(), c.shown);
    }
    // A negative share is stored but does not touch the label, which still shows the last case of
    // the loop.
    Left()->SetPercentage(-1);
    EXPECT_FLOAT_EQ(Left()->Percentage(), -1);
    EXPECT_EQ(Left()->percentageText->Text(), "12.1%");
}

TEST_F(ChoiceTest, TheTimerRingFillsAndRunsDownEvenly) {
    engine::Image* ring = Left()->TimerDisplayImage.Get();
    // Starting from a partly filled ring shows that setting the timer refills it.
    ring->SetFillAmount(0.3f);
    Left()->SetTimerDisplay(4);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1);
    harness.StepFor(1);
    // One of four seconds has passed, so an even run leaves 1 - 1/4 = 0.75.
    EXPECT_NEAR(ring->FillAmount(), 0.75f, 1e-3);
    // The new timer starts while the old one still has three seconds to go and must replace it.
    // Two seconds later the old run would stand at 0.25, not at 0.
    Left()->SetTimerDisplay(2);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1);
    harness.StepFor(2);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0);
}
