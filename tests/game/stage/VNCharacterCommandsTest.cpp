/*
 * Plays short JSON scripts through the DialogueSystem and checks what the character commands do to
 * the stage. The helpers build commands as text, and the tests then tap from row to row and step
 * time so that slides can finish, or skip straight to a row. Results are read from figure
 * positions, from the ordered lines in changes and from the captured log. Placing and skin
 * commands name a figure by "character" and load it if needed, while enter, exit and emotion
 * commands use "charID" and act on a figure that is already loaded.
 */
#include "game/stage/VNCharacterCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "CharacterStageTestSupport.h"
#include "engine/stage/FigureAnimator.h"

using engine::LogLevel;
using engine::Vec3;
using Lines = std::vector<std::string>;

namespace {

// Builds one JSON object with no trailing comma, so the caller joins commands with ",". The
// strings go in unescaped, so ids must not contain quotes or backslashes.
std::string Enter(const std::string& charID, int position, float distance) {
    return R"({"type": "VNCharacterEnterScreenCommand", "charID": ")" + charID + R"(", "position": )" +
           std::to_string(position) + R"(, "distance": )" + std::to_string(distance) + "}";
}

std::string Exit(const std::string& charID, int exitpoint, float delay = 0) {
    return R"({"type": "VNCharacterExitScreenCommand", "charID": ")" + charID + R"(", "exitpoint": )" +
           std::to_string(exitpoint) + R"(, "delay": )" + std::to_string(delay) + "}";
}

// extra holds further JSON fields without a leading comma, such as "delay": 1; the comma is added
// here when extra is not empty.
std::string Emotion(const std::string& charID, const std::string& emotionID, const std::string& extra = "") {
    return R"({"type": "VNCharacterEmotionCommand", "charID": ")" + charID + R"(", "emotionID": ")" +
           emotionID + "\"" + (extra.empty() ? "" : ", " + extra) + "}";
}

std::string Skin(const std::string& figure, const std::string& skinID) {
    return R"({"type": "VNCharacterSkinCommand", "character": ")" + figure + R"(", "skinID": ")" + skinID +
           "\"}";
}

const std::string kHideAll = R"({"type": "VNCharacterHideAllCommand"})";

TEST_F(CharacterStageTest, AScriptPlacesMovesAndClearsTheStage) {
    // Positions from 0 up name a slot and negative ones an exit: entry point = -position - 1, so
    // -1 leaves by 0 and -2 by 1.
    play({
        {1, Place("ana", R"("position": 2, "duration": 0.5)") + "," + Place("ben", R"("position": 2)") + "," +
                Next()},
        {2, Place("ana", R"("position": 4)") + "," + Next()},
        {3, Place("ben", R"("position": -2, "duration": 0.5)") + "," + Next()},
        {4, kHideAll + "," + Next()},
    });
    // Long enough for both slides: ana takes 0.5 s, and ben, who gives no duration, takes the
    // default 0.7 s.
    h.StepFor(0.7);
    // Two figures share slot 2 at x = 0, so they stand 1.15 to either side; ben came second and is
    // 0.1 nearer the camera.
    ExpectNear(at("ana"), {-1.15f, -1, -1});
    ExpectNear(at("ben"), {1.15f, -1, -1.1f});

    tap();
    h.StepFor(0.7);  // the command's own default duration
    ExpectNear(at("ana"), {6, -1, -1});
    // With ana gone from slot 2, ben is its sole occupant and moves back to the centre and to the
    // first depth.
    ExpectNear(at("ben"), {0, -1, -1});

    tap();  // -2 leaves by entry point 1
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 1);
    h.StepFor(0.5);
    EXPECT_FALSE(shown("ben"));
    EXPECT_FLOAT_EQ(at("ben").x, 20);

    tap();
    EXPECT_FALSE(shown("ana"));
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 0);
    EXPECT_TRUE(manager->CharacterIsLoaded("ana"));
    // Hiding the whole stage is reported as one line, with no separate exit for ana. It does not
    // unload her either.
    EXPECT_EQ(changes, (Lines{"load ana", "enter ana 2", "load ben", "enter ben 2", "move ana 4",
                              "exit ben 1", "hideAll"}));
}

// Positions outside the stage's slots and entry points are refused when the script loads.
TEST_F(CharacterStageTest, PositionsOutsideTheStageRefuseTheScript) {
    struct Case {
        std::string command;
        std::string error;
    };
    // The range depends on the command: placing accepts -2 and -1 because they mean exits, while
    // entering accepts slots alone, so its lower bound is 0.
    const Case cases[] = {
        {Place("ana", R"("position": 5)"), "position\" must be a whole number from -2 to 4, got 5"},
        {Place("ana", R"("position": -2147483648)"),
         "position\" must be a whole number from -2 to 4, got -2147483648"},
        {Enter("ana", -1, 1), "position\" must be a whole number from 0 to 4, got -1"},
        {Exit("ana", 2), "exitpoint\" must be a whole number from 0 to 1, got 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Cleared for each case so that an earlier error cannot satisfy the check on this one.
        log.Clear();
        EXPECT_EQ(ParseScript(ScriptJson({{1, c.command}})), nullptr);
        EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, c.error));
    }
}

// Commands made in code are not checked by the loader: the lowest int still names the highest exit
// point, which no stage has, and is refused with a warning, never an overflow.
TEST_F(CharacterStageTest, ExtremePositionsAreRefusedSafely) {
    play({{1, Place("ana", R"("position": 2, "duration": 0)") + "," + Next()}});
    VNCharacterSetPositionCommand lowest;
    lowest.character.name = "ana";
    // The exit number must be worked out without negating this value first, as 2147483648 does not
    // fit an int. -(position + 1) gives 2147483647.
    lowest.position = std::numeric_limits<int>::min();
    lowest.duration = 0;
    lowest.Execute(*scene.system);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Entry point 2147483647 is not configured"));
    VNCharacterSetPositionCommand highest = lowest;
    highest.position = std::numeric_limits<int>::max();
    highest.Execute(*scene.system);
    // The exit by the unknown entry point still takes ana off and is reported, whereas the slot
    // 2147483647 adds no line.
    EXPECT_EQ(changes, (Lines{"load ana", "enter ana 2", "exit ana 2147483647"}));
}

TEST_F(CharacterStageTest, SkippingLeavesTheLastPlacementsEmotionsAndSkinsAtOnce) {
    // In row 10 the skip order differs from the written order: ben has no delay and goes first,
    // then ana with 2 s, then her emotion with 1 s. Longest first means ana is loaded before the
    // emotion needs her.
    load({
        {10, Place("ana", R"("position": 1, "delay": 2)") + "," + Place("ben", R"("position": 3)") + "," +
                 Emotion("ana", "Smile", R"("delay": 1)") + "," + Next()},
        {20, Place("ben", R"("position": -1)") + "," + Skin("cai", "Winter") + "," + Next()},
        // Enter and exit by id are not replayed.
        {30, Enter("ben", 2, 1) + "," + Exit("ana", 0) + "," + Next()},
        {40, Next()},
    });
    ASSERT_TRUE(scene.system->SkipToRow(40));
    EXPECT_TRUE(shown("ana"));
    EXPECT_FALSE(moving("ana"));
    ExpectNear(at("ana"), {-3, -1, -1});
    // ben left in row 20 and stays away because the enter in row 30 is not replayed; for the same
    // reason ana is still shown despite her exit there.
    EXPECT_FALSE(shown("ben"));
    EXPECT_FALSE(shown("cai"));
    // A skin command loads its figure without putting it on stage.
    EXPECT_TRUE(manager->CharacterIsLoaded("cai"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ChangeEmo smile"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ChangeSkin winter"));
    const Lines afterSkip = changes;
    // Emotion and skin ids are reported in lower case, although the script wrote Smile and Winter.
    EXPECT_EQ(afterSkip, (Lines{"load ben", "enter ben 3", "load ana", "enter ana 1", "emotion ana smile",
                                "exit ben 0", "load cai", "skin cai winter"}));

    // Nothing the skipped rows held back shows up later.
    h.StepFor(3);
    // Three seconds is longer than the 2 s delay in row 10, so a placement left pending would have
    // shown up by now.
    EXPECT_EQ(changes, afterSkip);
    ExpectNear(at("ana"), {-3, -1, -1});
}

TEST_F(CharacterStageTest, SkippingPastAHideAllEmptiesTheStage) {
    load({
        {1, Place("ana") + "," + Place("ben", R"("position": 3)") + "," + Next()},
        {2, kHideAll + "," + Place("cai", R"("position": 2)") + "," + Next()},
        {3, Next()},
    });
    ASSERT_TRUE(scene.system->SkipToRow(3));
    EXPECT_FALSE(shown("ana"));
    EXPECT_FALSE(shown("ben"));
    EXPECT_TRUE(shown("cai"));
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 1);
}

// Row 1 names ana before anything has loaded her and must change nothing. Row 2 loads her and
// takes her off again, so that row 3 can bring her in by id.
TEST_F(CharacterStageTest, EnterAndExitByIdActOnLoadedCharactersOnly) {
    play({
        {1, Enter("ana", 1, 1) + "," + Exit("ana", 0) + "," + Next()},
        {2, Place("ana", R"("duration": 0)") + "," + kHideAll + "," + Next()},
        {3, Enter("ana", 3, 2) + "," + Next()},
        {4, Exit("ana", 1, 1) + "," + Next()},
    });
    EXPECT_FALSE(manager->CharacterIsLoaded("ana"));
    EXPECT_TRUE(changes.empty());

    tap();
    tap();  // enters slot 3 by entry point 0 over 0.4 s
    ExpectNear(at("ana"), {-20, 2, -0.5f});
    h.StepFor(0.4);
    // At distance 2 the figure is drawn at half size and 4 units above the slot's height of -1,
    // which gives y = 3.
    ExpectNear(at("ana"), {3, 3, -0.5f});
    ExpectNear(scaleOf("ana"), {0.5f, 0.5f, 1});

    tap();  // leaves after 1 s, over 0.4 s
    // The exit delay is still running: ana stands still and is counted. At 1 s the slide begins
    // and she stops counting, but she stays visible until it ends 0.4 s later.
    h.StepFor(0.9);
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 1);
    EXPECT_FALSE(moving("ana"));
    h.StepFor(0.1);
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 0);
    EXPECT_TRUE(shown("ana"));
    h.StepFor(0.4);
    EXPECT_FALSE(shown("ana"));
    EXPECT_FLOAT_EQ(at("ana").x, 20);
}

TEST_F(CharacterStageTest, EmotionsAndSkinsDriveTheSkeletonFigure) {
    play({
        {1, Skin("mira", "Casual") + "," + Place("mira", R"("position": 2)") + "," +
                Emotion("mira", "ANGRY") + "," + Next()},
        {2,
         Emotion("mira", "sad") + "," + Skin("mira", "gala") + "," + Emotion("nobody", "sad") + "," + Next()},
    });
    auto* skeleton = figure("mira")->GetComponent<engine::FigureAnimator>();
    ASSERT_NE(skeleton, nullptr);
    // The skin was set before the placement in row 1, so this also shows that placing a loaded
    // figure keeps its skin.
    EXPECT_EQ(skeleton->CurrentSkin(), "casual");
    EXPECT_EQ(skeleton->CurrentAnimation(0), "angry");
    h.StepFor(1.5);
    // 1.5 s into a looping one-second animation reads as 0.5.
    EXPECT_NEAR(skeleton->TrackTime(0), 0.5f, 1e-3f);  // looping

    log.Clear();
    tap();
    // An unknown skin or emotion leaves the current one in place, and the emotion for a figure
    // that is not loaded does not load it. Each of the three requests costs one warning.
    EXPECT_EQ(skeleton->CurrentSkin(), "casual");
    EXPECT_EQ(skeleton->CurrentAnimation(0), "angry");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "mira has no animation for emotion 'sad'"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "mira has no skin 'gala'"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "nobody is not loaded"));
}

TEST_F(CharacterStageTest, FiguresAreReadFromTheirFolderOnceAndMissingOnesAreIgnored) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("velorath-figures-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "zoe.figure.json")
        << R"({"id": "zoe", "characterName": "Zoe", "kind": "TestVNCharacter"})";
    // This file has no characterName, unlike the one for zoe, and is reported as unreadable.
    std::ofstream(dir / "bad.figure.json") << R"({"id": "bad", "kind": "TestVNCharacter"})";
    manager->figures = FigureLibrary::FromFolder(dir.string());

    const std::string row = Place("zoe", R"("position": 2)") + "," + Place("nobody") + "," + Place("bad") +
                            "," + Place("../zoe") + "," +
                            R"({"type": "VNCharacterSetPositionCommand", "character": null})" + "," + Next();
    play({{1, row}});
    EXPECT_TRUE(shown("zoe"));
    EXPECT_EQ(manager->loadedCharacters.size(), 1u);
    // Four of the placements fail but three warn: a null character is passed over silently.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Figure 'nobody' is missing"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Figure 'bad' cannot be read"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Figure '../zoe' is not a plain file name"));

    // Played again after the file is gone: everything comes from what was read the first time.
    std::filesystem::remove_all(dir);
    log.Clear();
    play({{1, row}});
    // Failed lookups are remembered as well as figures that were read, so the missing, unreadable
    // and badly named ones do not warn a second time.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_TRUE(shown("zoe"));
    EXPECT_EQ(slotOrder(2), Lines{"zoe"});
}

}  // namespace
