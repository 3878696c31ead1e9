/*
 * Small scripts are played through a DialogueSystem and the events it raises are compared as text.
 * Each event line ends in the frame at which it happened, so "RowDone 10 @90" checks order and
 * timing together. A default line end takes 90 frames, which is 1.5 s at 60 frames per second,
 * while a line end with delay 0 finishes inside the call that played the row. Control enters by
 * taps, auto mode or skipping, and then moves on through line ends, jumps and switches between
 * scripts. Readiness, the end flag and the current row tell whether the next tap will do anything.
 */
#include "game/story/DialogueSystem.h"

#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "engine/Log.h"

using engine::LogCapture;
using engine::LogLevel;
using Events = std::vector<std::string>;

namespace {

struct ThreeRows : ::testing::Test {
    StoryScene scene;
    std::unique_ptr<DialogueScript> script =
        ParseScript(ScriptJson({{10, LineEnd()}, {20, LineEnd()}, {30, LineEnd()}}));
    DialogueSystem& ds = *scene.system;
    // Loading raises an event of its own, which is why the expected lists in these tests begin
    // with ScriptLoaded.
    void SetUp() override { ds.LoadScript(script.get()); }
};

}  // namespace

TEST_F(ThreeRows, TapsPlayRowsThatEndAfterTheirLineEnd) {
    EXPECT_EQ(scene.events, Events{"ScriptLoaded @0"});
    EXPECT_EQ(ds.CurrentRowID(), 10);
    ds.ScreenClick();
    EXPECT_FALSE(ds.Ready());
    // Taps after frames 1 to 89 must neither shorten the row nor be saved up for later; frame 90
    // ends it.
    for (int i = 0; i < 89; ++i) {  // taps while the row plays are ignored
        scene.h.Step();
        ds.ScreenClick();
    }
    scene.h.Step();
    EXPECT_EQ(scene.events, (Events{"ScriptLoaded @0", "RowPlaying 10 @0", "RowDone 10 @90"}));
    EXPECT_EQ(ds.CurrentRowID(), 20);
    EXPECT_TRUE(ds.Ready());

    ds.ScreenClick();
    scene.h.Step(90);
    ds.ScreenClick();
    scene.h.Step(90);
    EXPECT_EQ(scene.events.back(), "ScriptEnd @270");
    EXPECT_EQ(scene.events[scene.events.size() - 2], "RowDone 30 @270");
    EXPECT_TRUE(ds.End());
    EXPECT_FALSE(ds.Ready());
    // At the end the position returns to the first row, but the system is not ready, so another
    // tap does not replay the script.
    EXPECT_EQ(ds.CurrentRowID(), 10);
    const auto before = scene.events.size();
    ds.ScreenClick();
    scene.h.Step(200);
    EXPECT_EQ(scene.events.size(), before);
}

// Skipped rows report RowDone without RowPlaying, all in frame 0. The target row is then played
// normally and remains current until its own line end.
TEST_F(ThreeRows, SkipToRowFastForwardsAndPlaysTheTarget) {
    EXPECT_TRUE(ds.SkipToRow(30));
    EXPECT_EQ(scene.events,
              (Events{"ScriptLoaded @0", "RowDone 10 @0", "RowDone 20 @0", "RowPlaying 30 @0"}));
    EXPECT_EQ(ds.CurrentRowID(), 30);
}

// Searching for a missing row runs past the end, wraps round and gives up after four skipped rows
// in a script of three. ScriptEnd and a second RowDone for row 10 are therefore part of the
// expected events.
TEST_F(ThreeRows, SkipToAMissingRowOverflows) {
    LogCapture log;
    EXPECT_FALSE(ds.SkipToRow(99));
    EXPECT_EQ(scene.events, (Events{"ScriptLoaded @0", "RowDone 10 @0", "RowDone 20 @0", "RowDone 30 @0",
                                    "ScriptEnd @0", "RowDone 10 @0"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Overflow!"));
}

// Row 2 has no line end, so skipping it leaves the position where it was. The skip must notice
// this and fail there, instead of trying the same row for ever.
TEST(DialogueSystem, SkipToRowStopsAtARowThatDoesNotMove) {
    StoryScene scene;
    auto script = ParseScript(
        ScriptJson({{1, LineEnd()}, {2, R"({"type": "LogCommand", "message": "stuck"})"}, {3, LineEnd()}}));
    scene.system->LoadScript(script.get());
    LogCapture log;
    EXPECT_FALSE(scene.system->SkipToRow(3));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unreachable!"));
    EXPECT_EQ(scene.system->CurrentRowID(), 2);
}

// The 3.5 s countdown is 210 frames and runs independently of the row's end: row 10 is done at 90,
// yet row 20 waits until 210.
TEST_F(ThreeRows, AutoModePlaysAtOnceThenEvery3Point5Seconds) {
    ds.ToggleAuto();
    EXPECT_EQ(scene.events.back(), "RowPlaying 10 @0");
    scene.h.Step(210);  // row 10 ended at 90; the next attempt is the first expiry after it
    EXPECT_EQ(scene.events.back(), "RowPlaying 20 @210");
    scene.h.Step(210);
    EXPECT_EQ(scene.events.back(), "RowPlaying 30 @420");
    ds.ToggleAuto();
    EXPECT_EQ(ds.AutoTimer, 0);
    scene.h.Step(400);
    // Switching auto mode off does not cancel the row in progress: row 30 started at 420 and ends
    // the script at 510.
    EXPECT_EQ(scene.events.back(), "ScriptEnd @510");
}

// The tap at frame 100 starts a fresh countdown, so row 30 comes at 310. Under the old countdown
// it would have come at 210, since row 20 is already done at 190.
TEST_F(ThreeRows, TapInAutoModeRestartsTheCountdown) {
    ds.ToggleAuto();
    scene.h.Step(100);  // row 10 done at 90
    ds.ScreenClick();
    EXPECT_EQ(scene.events.back(), "RowPlaying 20 @100");
    EXPECT_DOUBLE_EQ(ds.AutoTimer, 3.5);
    scene.h.Step(209);
    EXPECT_EQ(scene.events.back(), "RowDone 20 @190");
    scene.h.Step();
    EXPECT_EQ(scene.events.back(), "RowPlaying 30 @310");
}

// In the middle of a script the jump simply moves the position. On the last row the end of the
// script is handled first, so the jump back does not make the script playable again.
TEST(DialogueSystem, LineEndJumpOnTheLastRowComesAfterTheEnd) {
    StoryScene scene;
    auto script =
        ParseScript(ScriptJson({{1, LineEnd()}, {2, LineEnd(R"("nextDesID": 1)")}, {3, LineEnd()}}));
    auto& ds = *scene.system;
    ds.LoadScript(script.get());
    // The index counts from zero, so 1 selects the second row, whose line end carries the jump.
    ds.OverrideIndex(1);
    ds.ScreenClick();
    scene.h.Step(90);
    EXPECT_EQ(ds.CurrentRowID(), 1);  // jumped back
    EXPECT_FALSE(ds.End());
    auto last = ParseScript(ScriptJson({{1, LineEnd()}, {2, LineEnd(R"("nextDesID": 1)")}}));
    ds.LoadScript(last.get());
    ds.OverrideIndex(1);
    ds.ScreenClick();
    scene.h.Step(90);
    EXPECT_TRUE(ds.End());
    EXPECT_EQ(ds.CurrentRowIndex(), 0);
    EXPECT_FALSE(ds.Ready());
    ds.ScreenClick();
    EXPECT_EQ(scene.events.back(), "ScriptEnd @180");
}

TEST(DialogueSystem, AutoLineEndChainsInTheSameFrame) {
    StoryScene scene;
    auto script = ParseScript(ScriptJson({{1, LineEnd(R"("auto": true)")}, {2, LineEnd()}}));
    scene.system->LoadScript(script.get());
    scene.system->ScreenClick();
    scene.h.Step(90);
    EXPECT_EQ(scene.events,
              (Events{"ScriptLoaded @0", "RowPlaying 1 @0", "RowDone 1 @90", "RowPlaying 2 @90"}));
    EXPECT_FALSE(scene.system->Ready());
}

// A row with a delay of 0 or less ends before the call that plays it returns. That call must not
// mark the system as busy afterwards, or no tap could ever continue.
TEST(DialogueSystem, RowEndingInsideItsOwnPlayStaysContinuable) {
    StoryScene scene;
    auto script = ParseScript(ScriptJson({{1, LineEnd(R"("delay": 0)")},
                                          {2, LineEnd(R"("delay": 0, "auto": true)")},
                                          {3, LineEnd(R"("delay": -1)")},
                                          {4, LineEnd()}}));
    auto& ds = *scene.system;
    ds.LoadScript(script.get());
    ds.ScreenClick();
    EXPECT_TRUE(ds.Ready());
    EXPECT_EQ(ds.CurrentRowID(), 2);
    ds.ScreenClick();  // row 2 chains into row 3, which ends itself at once
    EXPECT_TRUE(ds.Ready());
    EXPECT_EQ(ds.CurrentRowID(), 4);
    ds.ScreenClick();
    EXPECT_FALSE(ds.Ready());
}

TEST(DialogueSystem, PlayDialogueContinuesWithTheOtherScriptInTheSameRun) {
    std::map<std::string, std::string> files = {
        {"main", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "side"})"}, {2, LineEnd()}})},
        {"side", ScriptJson({{50, LineEnd()}, {60, LineEnd()}})},
    };
    // The library is declared after the map it reads by reference and before the scene, so the
    // scripts it hands out are still there when the scene is torn down.
    ScriptLibrary library([&](const std::string& n) { return std::optional<std::string>(files.at(n)); });
    StoryScene scene;
    auto& ds = *scene.system;
    ds.LoadScript(library.Load("main"));
    scene.events.clear();
    ds.ScreenClick();
    // The switch raises no ScriptLoaded event, and row 1 has no RowDone because it has no line
    // end. Row 50 plays within the same tap.
    EXPECT_EQ(scene.events, (Events{"RowPlaying 1 @0", "RowPlaying 50 @0"}));
    EXPECT_EQ(ds.dialogText, library.Find("side"));
    EXPECT_FALSE(ds.Ready());
    EXPECT_FALSE(ds.End());
    scene.h.Step(90);
    EXPECT_EQ(ds.CurrentRowID(), 60);
}

// A fast-forward that passes the switch to another script goes on skipping in it: nothing of that
// script plays on the way, so no line end left running confirms the target row a second time, and the
// rows skipped before the switch count against both scripts' rows, not the shorter one's alone.
TEST(DialogueSystem, SkippingPastAScriptSwitchPlaysOnlyTheTargetRow) {
    std::map<std::string, std::string> files = {
        {"main", ScriptJson({{1, LineEnd()},
                             {2, LineEnd()},
                             {3, LineEnd()},
                             {4, R"({"type": "PlayDialogueCommand", "script": "side"})"}})},
        {"side", ScriptJson({{50, LineEnd()}, {60, LineEnd()}, {70, LineEnd()}})},
    };
    ScriptLibrary library([&](const std::string& n) { return std::optional<std::string>(files.at(n)); });
    StoryScene scene;
    auto& ds = *scene.system;
    ds.LoadScript(library.Load("main"));
    scene.events.clear();
    // Five rows are passed on the way: 1 to 4 in the first script and 50 in the second. That is
    // more than either script holds alone, so a limit taken from one script would stop the skip
    // too early.
    ASSERT_TRUE(ds.SkipToRow(60));
    EXPECT_EQ(ds.dialogText, library.Find("side"));
    // 200 frames are enough for the target's 90-frame line end and for a stray one to show up as a
    // second RowDone.
    scene.h.Step(200);
    EXPECT_EQ(scene.events, (Events{"RowDone 1 @0", "RowDone 2 @0", "RowDone 3 @0", "RowDone 50 @0",
                                    "RowPlaying 60 @0", "RowDone 60 @90"}));
    EXPECT_EQ(ds.CurrentRowID(), 70);
    EXPECT_TRUE(ds.Ready());
}

TEST(DialogueSystem, ChainsThatComeBackToARowStopWithOneErrorAndWaitForATap) {
    // Delay 0 together with auto moves on without a frame passing, so a jump back to row 1 would
    // never return control.
    const std::string loopBack = LineEnd(R"("delay": 0, "auto": true, "nextDesID": 1)");
    const std::string chainOn = LineEnd(R"("delay": 0, "auto": true)");
    auto play = [](const std::string& name) {
        return R"({"type": "PlayDialogueCommand", "script": ")" + name + R"("})";
    };
    struct Case {
        std::map<std::string, std::string> files;
        std::string error;
        Events events;
        int waitingRow;
    };
    // Row 9 is never reached; it keeps the looping row from being the last one, where the end of
    // the script would come before the jump. The chain stops before a row plays a second time, so
    // each row appears once in the events. When two scripts take part, the message puts the script
    // name before each row, as in a:1 -> b:7 -> a:1.
    const std::vector<Case> cases = {
        {{{"a", ScriptJson({{1, loopBack}, {9, LineEnd()}}, "a")}},
         "Rows chain in a loop without a pause in script \"a\": 1 -> 1; stopped until the next tap",
         {"RowPlaying 1 @0", "RowDone 1 @0"},
         1},
        {{{"a", ScriptJson({{1, chainOn}, {2, loopBack}, {9, LineEnd()}}, "a")}},
         "Rows chain in a loop without a pause in script \"a\": 1 -> 2 -> 1; stopped until the next tap",
         {"RowPlaying 1 @0", "RowDone 1 @0", "RowPlaying 2 @0", "RowDone 2 @0"},
         1},
        {{{"a", ScriptJson({{1, play("a")}}, "a")}},
         "Rows chain in a loop without a pause in script \"a\": 1 -> 1; stopped until the next tap",
         {"RowPlaying 1 @0"},
         1},
        {{{"a", ScriptJson({{1, play("b")}}, "a")}, {"b", ScriptJson({{7, play("a")}}, "b")}},
         "Rows chain in a loop without a pause in scripts \"a\", \"b\": a:1 -> b:7 -> a:1; stopped until "
         "the next tap",
         {"RowPlaying 1 @0", "RowPlaying 7 @0"},
         1},
    };
    for (const Case& c : cases) {
        ScriptLibrary library(
            [&](const std::string& n) { return std::optional<std::string>(c.files.at(n)); });
        StoryScene scene;
        auto& ds = *scene.system;
        ds.LoadScript(library.Load("a"));
        scene.events.clear();
        LogCapture log;
        ds.ScreenClick();
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.error;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error))
            << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_EQ(scene.events, c.events) << c.error;
        EXPECT_TRUE(ds.Ready());
        EXPECT_EQ(ds.CurrentRowID(), c.waitingRow);
        // The next tap runs the loop once more and stops again.
        ds.ScreenClick();
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_TRUE(ds.Ready());
    }
}

// The skip still succeeds, because the target was reached and played once. Only its chain back to
// itself is stopped, which leaves row 2 waiting for a tap.
TEST(DialogueSystem, SkippingIntoARowThatChainsToItselfStopsTheLoop) {
    StoryScene scene;
    auto script = ParseScript(ScriptJson(
        {{1, LineEnd()}, {2, LineEnd(R"("delay": 0, "auto": true, "nextDesID": 2)")}, {3, LineEnd()}}));
    auto& ds = *scene.system;
    ds.LoadScript(script.get());
    LogCapture log;
    EXPECT_TRUE(ds.SkipToRow(2));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Rows chain in a loop without a pause in script \"test\": 2 -> 2; stopped until "
                             "the next tap"));
    EXPECT_TRUE(ds.Ready());
    EXPECT_EQ(ds.CurrentRowID(), 2);
}

// What counts as a loop is coming back to a row, not the length of the chain: 30000 different rows
// in one frame must log no error. Playing them must not exhaust the call stack either.
TEST(DialogueSystem, LongChainsWithoutALoopPlayToTheirEnd) {
    std::vector<std::pair<int, std::string>> rows;
    for (int id = 1; id <= 30000; ++id)
        rows.emplace_back(id, LineEnd(R"("delay": 0, "auto": true)"));
    // The final row has the normal delay and no auto, so the chain comes to rest there with the
    // row still playing.
    rows.emplace_back(30001, LineEnd());
    auto script = ParseScript(ScriptJson(rows));
    StoryScene scene;
    scene.system->LoadScript(script.get());
    LogCapture log;
    scene.system->ScreenClick();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(scene.system->CurrentRowID(), 30001);
    EXPECT_EQ(scene.events.back(), "RowPlaying 30001 @0");
}

TEST(DialogueSystem, PlayRowIsIgnoredWithoutAScriptOrOutsideIt) {
    StoryScene scene;
    scene.system->PlayRow();
    scene.system->ScreenClick();
    auto script = ParseScript(ScriptJson({{1, LineEnd()}}));
    scene.system->LoadScript(script.get());
    scene.system->LoadScript(nullptr);  // ignored
    EXPECT_EQ(scene.system->dialogText, script.get());
    // Index 5 lies outside the single row, so the current row ID is -1 and playing adds no event.
    scene.system->OverrideIndex(5);
    EXPECT_EQ(scene.system->CurrentRowID(), -1);
    scene.system->PlayRow();
    EXPECT_EQ(scene.events, Events{"ScriptLoaded @0"});
    scene.system->UnloadScript();
    EXPECT_FALSE(scene.system->Ready());
}

// Replacing the scene while the line end is pending must drop it. The 120 frames go past frame 90,
// where RowDone would otherwise appear, and afterwards only the recorded events are read, not the
// destroyed system.
TEST(DialogueSystem, DestroyedSceneDropsPendingLineEnds) {
    StoryScene scene;
    auto script = ParseScript(ScriptJson({{1, LineEnd()}, {2, LineEnd()}}));
    scene.system->LoadScript(script.get());
    scene.system->ScreenClick();
    scene.h.engine().ReplaceScenes("Menu");
    scene.h.Step(120);
    EXPECT_EQ(scene.events.back(), "RowPlaying 1 @0");
}
