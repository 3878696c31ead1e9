// The story screen's choice box as the player meets it: options pressed through their plates, nothing
// around them, and the branch it leads to.

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/ui/RichTextLabel.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/TextChoiceButton.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/StoryScene.h"

namespace {

class StoryScreenChoiceTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    std::unique_ptr<DialogueScript> script = ScriptLoader::Parse(
        R"({"id": "choice", "commandBlocks": [
            {"ID": 1, "commands": [{"type": "ChoiceDialogueBoxCommand", "choiceKeyName": "k",
                "leftlabel": "Stay", "leftChoiceNextRowID": 2, "leftKeyValue": "a",
                "rightlabel": "Go", "rightChoiceNextRowID": 3, "rightKeyValue": "b"}]},
            {"ID": 2, "commands": [{"type": "LineEndCommand"}]},
            {"ID": 3, "commands": [{"type": "LineEndCommand"}]}]})",
        "choice.json");
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    std::vector<int> played;

    void SetUp() override {
        ASSERT_TRUE(script);
        PersistentOverlay::Build(eng);
        story = StoryScene::Build(eng);
        story.dialogueSystem->RowPlaying.Add([this](int row) { played.push_back(row); });
        story.dialogueSystem->LoadScript(script.get());
        story.dialogueSystem->PlayRow();
    }
    void click(engine::Vec2 at) {
        eng.Input().QueuePointerDown(at, 0);
        eng.Input().QueuePointerUp(at, 0);
        harness.Step();
    }
    StoryScene story;
};

}  // namespace

TEST_F(StoryScreenChoiceTest, TheOptionsArePressedThroughTheirPlatesOnceTheyTakePresses) {
    ChoiceDialogueBox* choice = story.boxes.choice;
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(story.boxes.manager->ActiveBox(), choice);
    // The right option's plate sits 15 units over the middle of its option, right of the screen's middle.
    const engine::Vec2 rightPlate{1380, 555};
    click(rightPlate);
    EXPECT_EQ(played, (std::vector<int>{1}));
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);
    // Between the options, and where a picture frame would be, is no option.
    click({960, 555});
    click({1380, 300});
    EXPECT_EQ(played, (std::vector<int>{1}));
    click(rightPlate);
    EXPECT_EQ(played, (std::vector<int>{1, 3}));
    EXPECT_EQ(choice->RightButton->contentText->Text(), "Go");
}
