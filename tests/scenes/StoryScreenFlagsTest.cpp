// The story screen's choice box as the player meets it (options pressed through their plates, nothing
// around them, and the branch it leads to), and the screen's part in affinity: the like effect it
// holds, and the evaluation when the chapter completes.

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/affinity/Affinity.h"
#include "game/affinity/AffinityCommands.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/ParticleEffectCommand.h"
#include "game/stage/VNCharacterManager.h"
#include "game/stage/likeParticleObject.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/TextChoiceButton.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/StoryScene.h"

namespace {

// Each test starts with row 1 already played: its single command offers two options, Stay leading
// to row 2 and Go to row 3, so the row numbers recorded in played show which branch was taken.
class StoryScreenFlagsTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    // The dialogue system is handed a raw pointer to this script. Members are destroyed in reverse
    // order, so declaring it ahead of the harness keeps it alive until the engine is gone.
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
        // A fatal failure here ends SetUp and skips the test body, so a script that did not parse
        // is never dereferenced.
        ASSERT_TRUE(script);
        PersistentOverlay::Build(eng);
        story = StoryScene::Build(eng);
        // Subscribing has to come before PlayRow, otherwise row 1 would be missing from played and
        // the expected lists would not match.
        story.dialogueSystem->RowPlaying.Add([this](int row) { played.push_back(row); });
        story.dialogueSystem->LoadScript(script.get());
        story.dialogueSystem->PlayRow();
    }
    // Press and release are queued together at one point, then a single step lets the engine
    // process both.
    void click(engine::Vec2 at) {
        eng.Input().QueuePointerDown(at, 0);
        eng.Input().QueuePointerUp(at, 0);
        harness.Step();
    }
    StoryScene story;
};

}  // namespace

TEST_F(StoryScreenFlagsTest, TheOptionsArePressedThroughTheirPlatesOnceTheyTakePresses) {
    ChoiceDialogueBox* choice = story.boxes.choice;
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(story.boxes.manager->ActiveBox(), choice);
    // The right option's plate sits 15 units over the middle of its option, right of the screen's middle.
    const engine::Vec2 rightPlate{1380, 555};
    // This press comes before the PressableAfterSeconds wait, so it must leave played at {1}.
    click(rightPlate);
    EXPECT_EQ(played, (std::vector<int>{1}));
    harness.StepFor(ChoiceDialogueBox::PressableAfterSeconds);
    // Between the options, and where a picture frame would be, is no option.
    click({960, 555});
    // Each miss changes one coordinate of the plate's point (1380, 555): first x, to 960, then y,
    // to 300.
    click({1380, 300});
    EXPECT_EQ(played, (std::vector<int>{1}));
    // The same point that was ignored earlier now counts, and rightChoiceNextRowID sends the story
    // to row 3, giving {1, 3}.
    click(rightPlate);
    EXPECT_EQ(played, (std::vector<int>{1, 3}));
    EXPECT_EQ(choice->RightButton->contentText->Text(), "Go");
}

// An option's text stays inside its plate, clear of the hearts at the plate's ends: a label that needs
// two lines or more is drawn smaller, and a short one after it at its full size again.
TEST_F(StoryScreenFlagsTest, AnOptionsTextStaysInsideItsPlate) {
    engine::RichTextLabel* label = story.boxes.choice->LeftButton->contentText.Get();
    ASSERT_NE(label, nullptr);
    const engine::Rect room = label->gameObject()->GetComponent<engine::RectTransform>()->LocalRect();
    struct Case {
        const char* text;
        bool fullSize;
    };
    for (const Case& c : {Case{"\"I'm staying. Teach me the next knot.\"", false},
                          Case{"\"Breakfast at the station sounds nice, and then a long walk along the whole "
                               "harbour wall before the ferry goes.\"",
                               false},
                          Case{"Stay", true}}) {
        SCOPED_TRACE(c.text);
        label->SetText(c.text);
        harness.Step();
        EXPECT_LE(label->PreferredHeight(), room.height);
        EXPECT_EQ(label->FontSize() == 36, c.fullSize) << label->FontSize();
        for (const engine::CharacterInfo& ch : label->GetTextInfo().characterInfo) {
            if (!ch.isVisible)
                continue;
            EXPECT_GE(ch.bottomLeft.x, room.x);
            EXPECT_LE(ch.topRight.x, room.x + room.width);
            EXPECT_GE(ch.bottomLeft.y, room.y - 2);
            EXPECT_LE(ch.topRight.y, room.y + room.height + 2);
        }
    }
}

TEST_F(StoryScreenFlagsTest, TheLikeEffectShowsOverACharacterAndCompletingEvaluatesAffinity) {
    VNCharacterManager* characters = story.characters;
    // The loader builds a definition for whatever name is asked for, so no figure file is needed:
    // "1" gives an id of "1".
    characters->figures = FigureLibrary([](const std::string& name) -> std::optional<std::string> {
        return R"({"id": ")" + name + R"(", "characterName": "Mira", "kind": "TestVNCharacter"})";
    });
    characters->AddCharacter(characters->FindTemplate("1"));
    characters->SetPosition("1", 1, 1, 0);
    AddAffinityCommand like;
    // The number 1 has to correspond to the figure added above under the name "1".
    like.characterID = 1;
    like.Execute(*story.dialogueSystem);
    auto* effect = eng.FindObjectOfType<likeParticleObject>();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->gameObject()->ActiveInHierarchy());
    ASSERT_TRUE(effect->Particle);
    // Particles are checked only after ten steps, which give the effect time to emit some.
    harness.Step(10);
    EXPECT_FALSE(effect->Particle->Particles().empty());

    int evaluations = 0;
    // The counter is attached before the command runs, and expecting exactly 1 also catches a
    // repeated evaluation.
    Affinity::Instance()->Evaluated.Add([&](const std::vector<int>&) { ++evaluations; });
    ParticleEffectCommand complete;
    complete.effectType = ParticleType::completeChapter;
    complete.enable = true;
    complete.Execute(*story.dialogueSystem);
    EXPECT_EQ(evaluations, 1);
}
