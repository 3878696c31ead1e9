/*
 * Plays short scripts through a real DialogueSystem and checks which boxes the dialogue commands
 * show, when they show them, and when a speaking figure bounces. The string helpers build command
 * JSON, Play parses and loads it, and Tap or a bare ScreenClick moves through the rows. Results
 * are read from two logs: the transcript kept by DialogueBoxFixture, and bounces, filled from the
 * character manager's stage events.
 */
#include "game/text/DialogueBoxCommands.h"

#include "DialogueBoxFixture.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/DialogueSystem.h"
#include "game/story/StoryTestSupport.h"

using namespace dialogue_testing;

namespace {

// Answers every name with a figure whose id and characterName are that name, so a script can use a
// new figure without registering it first.
std::optional<std::string> figureJson(const std::string& name) {
    return R"({"id": ")" + name + R"(", "characterName": ")" + name + R"(", "kind": "TestVNCharacter"})";
}

// Returns one command object with no trailing comma, so callers add "," before the next command.
// The title and message are pasted in unescaped and must not hold quotes or backslashes; extra
// becomes the last fields before the closing brace.
std::string chatLine(const std::string& title, const std::string& message, const std::string& extra = "") {
    return R"({"type": "ChatDialogueBoxCommand", "title": ")" + title + R"(", "message": ")" + message +
           "\"" + (extra.empty() ? "" : ", " + extra) + "}";
}

std::string place(const std::string& figure, int slot) {
    return R"({"type": "VNCharacterSetPositionCommand", "character": ")" + figure + R"(", "position": )" +
           std::to_string(slot) + R"(, "distance": 1, "duration": 0})";
}

class DialogueBoxCommands : public DialogueBoxFixture {
protected:
    // Owned here because LoadScript is given a raw pointer, so the script has to stay alive while
    // its rows play.
    std::unique_ptr<DialogueScript> script;
    DialogueSystem* system = eng.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    VNCharacterManager* characters =
        eng.CreateObject("VNCharacterManager")->AddComponent<VNCharacterManager>();
    std::vector<std::string> bounces;

    void SetUp() override {
        // The base set-up comes first: it hands the boxes to the manager and starts the
        // transcript.
        DialogueBoxFixture::SetUp();
        characters->Positions = {{-4, -1, 0}, {0, -1, 0}, {4, -1, 0}};
        characters->EntryPoint = {{-20, -1, 0}, {20, -1, 0}};
        characters->figures = FigureLibrary(figureJson);
        characters->StageChanged.Add([this](const StageChange& c) {
            if (c.action == StageAction::Bounce)
                bounces.push_back(c.charID);
        });
    }
    void Play(const std::vector<std::pair<int, std::string>>& rows) {
        script = ParseScript(ScriptJson(rows));
        // On a script that does not parse, this leaves Play before a null pointer can reach
        // LoadScript.
        ASSERT_TRUE(script);
        system->LoadScript(script.get());
    }
    // Plays the next row and lets its line end pass.
    void Tap() {
        system->ScreenClick();
        harness.StepFor(1.6);
    }
};

}  // namespace

TEST_F(DialogueBoxCommands, LinesGoToTheirBoxes) {
    Play(
        {{1, chatLine("Mira", "Hi") + "," + LineEnd()},
         {2, R"({"type": "AsideDialogueBoxCommand", "message": "Rain."},)" + LineEnd()},
         {3, R"({"type": "DimmedDialogueBoxCommand", "message": "Later."},)" + LineEnd()},
         {4,
          R"({"type": "IMDialogueBoxCommand", "left": true, "message": "yo", "icon": "icons/mira", "bgColor": "#FF000080"},)" +
              LineEnd()},
         {5, R"({"type": "HideDialogueCommand"},)" + LineEnd()}});
    for (int i = 0; i < 5; ++i)
        Tap();
    // Four lines give eight entries: each is hidden by the next line's different kind or, for the
    // IM line, by the hide command on row 5. The IM entry lists message, side, colour and icon,
    // which is not the order of the JSON fields. The chat row names no colour, yet its entry
    // carries one.
    EXPECT_EQ(transcript,
              (std::vector<std::string>{
                  R"(show ChatDialogueBox ["Hi","Mira","#7EEBF9FF"])", "hide ChatDialogueBox",
                  R"(show AsideDialogueBox ["Rain."])", "hide AsideDialogueBox",
                  R"(show DimmedDialogueBox ["Later."])", "hide DimmedDialogueBox",
                  R"(show IMDialogueBox ["yo",true,"#FF000080","icons/mira"])", "hide IMDialogueBox"}));
    EXPECT_EQ(manager->ActiveBox(), nullptr);
    EXPECT_TRUE(im->spawnedBox().empty());  // hiding clears the thread
}

TEST_F(DialogueBoxCommands, SpeakerBouncesOnlyForANewSpeakerWithCompany) {
    Play(
        {{1, place("ana", 0) + "," + LineEnd()},
         {2, chatLine("ana", "one", R"("characterID": 3)") + "," + LineEnd()},
         {3, place("ben", 2) + "," + R"({"type": "AsideDialogueBoxCommand", "message": "..."},)" + LineEnd()},
         {4, chatLine("ana", "two", R"("characterID": 3)") + "," + LineEnd()},
         {5, chatLine("ana", "three", R"("characterID": 3)") + "," + LineEnd()},
         {6, chatLine("ben", "four", R"("characterID": 3)") + "," + LineEnd()},
         {7, chatLine("ana", "five") + "," + LineEnd()}});
    Tap();
    Tap();
    EXPECT_TRUE(bounces.empty());  // alone on stage
    Tap();
    Tap();
    // Ana also spoke last on row 2, but the aside on row 3 came between, so she counts as a new
    // speaker; ben, placed on that same row, is the company she lacked before.
    EXPECT_EQ(bounces, std::vector<std::string>{"ana"});  // after an aside line
    Tap();
    EXPECT_EQ(bounces.size(), 1u);  // same speaker again
    Tap();
    EXPECT_EQ(bounces.back(), "ben");
    Tap();
    // The speaker changes from ben back to ana, but row 7 has no characterID, so the matching
    // title alone causes no bounce.
    EXPECT_EQ(bounces.size(), 2u);  // not a stage character's line
}

TEST_F(DialogueBoxCommands, DelayedLineBouncesAtOnceAndShowsLaterEvenAfterTheRowMovedOn) {
    Play(
        {{1, place("ana", 0) + "," + place("ben", 1) + "," + LineEnd(R"("delay": 0, "auto": true)")},
         {2, chatLine("ana", "late", R"("characterID": 1, "delay": 1.5)") + "," + LineEnd(R"("delay": 0.2)")},
         {3, LineEnd()}});
    // Row 1 ends with auto and no delay, so this one click places both figures and runs row 2 as
    // well.
    system->ScreenClick();
    EXPECT_EQ(bounces, std::vector<std::string>{"ana"});
    EXPECT_TRUE(transcript.empty());
    harness.StepFor(0.3);
    system->ScreenClick();  // row 3 plays before the line shows
    EXPECT_EQ(system->CurrentRowID(), 3);
    // The line is due 1.5 seconds after the click: 0.3 + 1.1 = 1.4 is still too early, and the
    // next 0.2 brings it to 1.6.
    harness.StepFor(1.1);
    EXPECT_TRUE(transcript.empty());
    harness.StepFor(0.2);
    EXPECT_EQ(transcript, std::vector<std::string>{R"(show ChatDialogueBox ["late","ana","#7EEBF9FF"])"});
}

TEST_F(DialogueBoxCommands, SkippingShowsAndHidesNothing) {
    Play(
        {{1, chatLine("Mira", "Hi") + "," + LineEnd()},
         {2, R"({"type": "IMDialogueBoxCommand", "message": "m"},)" + LineEnd()},
         {3, std::string(R"({"type": "AsideDialogueBoxCommand", "message": "a"},)") +
                 R"({"type": "DimmedDialogueBoxCommand", "message": "d"}, {"type": "HideDialogueCommand"},)" +
                 LineEnd()},
         {4, LineEnd()}});
    // The skip passes one command of each kind, the hide included. The second that follows would
    // let a late show reach the transcript.
    EXPECT_TRUE(system->SkipToRow(4));
    harness.StepFor(1);
    EXPECT_TRUE(transcript.empty());
}
