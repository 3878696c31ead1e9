/*
 * Plays a script row whose one command both shows a chat line and moves a character, then checks
 * the two effects. The stage must hold the character at a starting slot before the row plays,
 * because the command finds it by charID. The fixture's transcript records what is shown, and the
 * harness clock carries the slide.
 */
#include "game/text/Shortcut_ChatCommand.h"

#include "DialogueBoxFixture.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/DialogueSystem.h"
#include "game/story/StoryTestSupport.h"

using namespace dialogue_testing;

TEST_F(DialogueBoxFixture, AShortcutChatShowsTheLineAndSlidesTheCharacterToItsSlot) {
    auto* characters = eng.CreateObject("VNCharacterManager")->AddComponent<VNCharacterManager>();
    characters->Positions = {{-4, -1, 0}, {0, -1, 0}, {4, -1, 0}};
    characters->EntryPoint = {{-20, -1, 0}, {20, -1, 0}};
    // Answers with a figure for whatever name is asked, so "mira" needs no stored data.
    characters->figures = FigureLibrary([](const std::string& name) -> std::optional<std::string> {
        return R"({"id": ")" + name + R"(", "characterName": "Mira", "kind": "TestVNCharacter"})";
    });
    characters->AddCharacter(characters->FindTemplate("mira"));
    // Starts in slot 0, so the move to slot 2 runs from left to right.
    characters->SetPosition("mira", 0, 1, 0);
    harness.Step();

    auto* system = eng.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    auto script = ParseScript(ScriptJson(
        {{1, R"({"type": "Shortcut_ChatCommand", "title": "Mira", "message": "Over here!", "charID": "mira",
                 "position": 2, "distance": 1}, )" +
                 LineEnd()}}));
    ASSERT_TRUE(script);
    system->LoadScript(script.get());
    system->PlayRow();
    EXPECT_EQ(transcript.back(), R"(show ChatDialogueBox ["Over here!","Mira"])");
    const float startX = characters->GetCharacter("mira")->gameObject()->WorldPosition().x;
    harness.StepFor(0.2);
    const float halfwayX = characters->GetCharacter("mira")->gameObject()->WorldPosition().x;
    EXPECT_GT(halfwayX, startX);
    // Slot 2 lies at x = 4, so a value between the start and 4 shows a slide and not a jump.
    EXPECT_LT(halfwayX, 4);
    harness.StepFor(0.2);
    EXPECT_FLOAT_EQ(characters->GetCharacter("mira")->gameObject()->WorldPosition().x,
                    characters->GetCharacterActualPosition("mira").x);
    EXPECT_EQ(characters->loadedCharacters.at("mira").position, 2);

    // Fast-forwarding shows nothing and moves no one.
    transcript.clear();
    Shortcut_ChatCommand skipped;
    skipped.charID = "mira";
    // Slot 0 differs from the present slot 2, so a move made by Skip would show in the last check.
    skipped.position = 0;
    skipped.Skip(*system);
    EXPECT_TRUE(transcript.empty());
    EXPECT_EQ(characters->loadedCharacters.at("mira").position, 2);
}
