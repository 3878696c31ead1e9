/*
 * Checks the command that asks the player for a name in the middle of a script. The script has a
 * line end, the name row and another line end; tests play or skip to the name row, answer the
 * prompt and watch the logged rows, the account and the server's saves. The name reaches the
 * account only after the server has taken it, so several checks depend on whether frames have been
 * stepped since the answer.
 */
#include "game/text/ChangeNameCommand.h"

#include "ChoiceFixture.h"
#include "engine/ui/InputField.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"

using namespace dialogue_testing;

namespace {

class ChangeNameTest : public ChoiceFixture {
protected:
    int promptsShown = 0;

    // The base SetUp has to run first, since the popups and the script loading used here come from
    // the base fixture.
    void SetUp() override {
        ChoiceFixture::SetUp();
        popups->PopupShown.Add([this](Popup&) { ++promptsShown; });
        Load({{10, LineEnd()}, {20, R"({"type": "ChangeNameCommand"})"}, {30, LineEnd()}});
    }
    // Types the name into the showing prompt once it takes presses, and confirms it.
    void Answer(const std::string& name) {
        // A popup refuses presses for a while after it appears, so this steps up to 120 frames
        // until it accepts them. A failed assertion leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(harness.StepUntil(
            [this] { return popups->ActivePopup() && popups->ActivePopup()->CanBePressed(); }, 120));
        auto* prompt = dynamic_cast<PromptPopup*>(popups->ActivePopup());
        ASSERT_NE(prompt, nullptr);
        prompt->inputField->SetText(name);
        ASSERT_TRUE(prompt->PressConfirm());
    }
    // Row 10 needs its default delay of 1.5 seconds before a click moves play on to row 20.
    void PlayToTheName() {
        system->PlayRow();
        harness.StepFor(1.5);
        system->ScreenClick();
    }
};

}  // namespace

TEST_F(ChangeNameTest, AnEmptyNameOpensThePromptAgain) {
    PlayToTheName();
    harness.Step();
    ASSERT_EQ(promptsShown, 1);
    auto* prompt = dynamic_cast<PromptPopup*>(popups->ActivePopup());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->Title(), "");
    EXPECT_EQ(prompt->Content(), "");
    EXPECT_EQ(prompt->inputField->placeholder, "Name");
    EXPECT_EQ(prompt->Buttons(), (std::vector<std::string>{"Confirm"}));

    // An empty name is confirmed like any other, but it saves nothing and brings up a second
    // prompt.
    Answer("");
    harness.StepFor(0.5);
    EXPECT_EQ(promptsShown, 2);
    // A click must not get past the name row while the name is still missing.
    system->ScreenClick();
    EXPECT_EQ(rows.back(), "play 20");
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "");
}

TEST_F(ChangeNameTest, TheNextRowPlaysWithoutATapOnceTheNameIsSaved) {
    PlayToTheName();
    Answer("Robin");
    // The save holds the overlay up until the server has taken it.
    EXPECT_TRUE(LoadingBar::IsLoading());
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "");
    ASSERT_TRUE(StepUntil([this] { return rows.back() == "play 30"; }));
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "Robin");
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_EQ(rows, (std::vector<std::string>{"play 10", "done 10", "play 20", "done 20", "play 30"}));
    EXPECT_EQ(server.SavedKeys(), (std::vector<std::string>{"PLAYERNAME=Robin"}));
    EXPECT_EQ(promptsShown, 1);
}

// With no chapter set, the row does not wait for a save, so one frame after the answer row 30 is
// already playing.
TEST_F(ChangeNameTest, WithoutACurrentChapterTheRowCompletesWithoutSaving) {
    GameStatus::Instance()->CurrentChapter = nullptr;
    PlayToTheName();
    Answer("Robin");
    harness.Step();
    EXPECT_EQ(rows.back(), "play 30");
    EXPECT_EQ(server.Saves(), 0);
}

TEST_F(ChangeNameTest, SkippingConfirmsTheRowWithoutAPromptAndKeepsAnEarlierName) {
    account->MergeKeyValue("PLAYERNAME", "Sam");
    ASSERT_TRUE(system->SkipToRow(30));
    // Half a second of frames gives a prompt that was wrongly opened time to show up in the count.
    harness.Step(30);
    EXPECT_EQ(promptsShown, 0);
    // Rows that are skipped report only that they are done; the target row is the only one that
    // plays.
    EXPECT_EQ(rows, (std::vector<std::string>{"done 10", "done 20", "play 30"}));
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "Sam");
}
