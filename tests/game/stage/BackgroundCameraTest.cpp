/*
 * Plays stage commands written as JSON and checks the background, the camera's position and
 * orthographic size, and the order of the stage changes. Time moves only when a test steps the
 * harness, at 60 frames a second, so delays and easing can be checked to the frame. The scene's
 * transcript collects one line per change, and tests clear it after setting up so that it holds
 * only what the command did. The second fixture adds camera clips, registered in code or read from
 * a folder of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/stage/AnimationClip.h"
#include "game/stage/StageEffectsScene.h"

namespace stage_testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Lines = std::vector<std::string>;

// The expected numbers follow two rules. The size is 5.4 × (1 − zoom) but at least 0.5, so zoom
// 0.5 gives 2.7 and zoom −0.5 gives 8.1. The camera rests at z −10 and a command's position is
// added to that, so a z of 3 ends at −7.
class BackgroundCameraTest : public StageEffectsScene {
protected:
    // InOutCubic at a quarter of the way: 4 × 0.25³.
    static constexpr float kQuarterEase = 0.0625f;

    void expectCamera(Vec3 position, float size) {
        const Vec3 at = cameraPosition();
        EXPECT_NEAR(at.x, position.x, 1e-4f);
        EXPECT_NEAR(at.y, position.y, 1e-4f);
        EXPECT_NEAR(at.z, position.z, 1e-4f);
        EXPECT_NEAR(camera->orthographicSize, size, 1e-4f);
    }
    // Tweens may run on the camera component or on its object, so both must be idle before the
    // camera counts as still.
    bool cameraTweening() const {
        return eng.Tweens().IsTweening(camera) || eng.Tweens().IsTweening(cameraObject);
    }
    // Puts the camera somewhere with a zoom, through the manager, without events in the transcript.
    void placeCamera(Vec3 position, float zoom) {
        effects->PlaceCamera(position, zoom);
        transcript.clear();
    }
};

// A delay of 1 s is 60 frames: after 59 the old image still shows, and the next frame changes it.
// A null image leaves an empty sprite name.
TEST_F(BackgroundCameraTest, BackgroundChangesAtOnceOrAfterItsDelayAndNullClearsIt) {
    load({{1, R"({"type": "ChangeBackgroundImageCommand", "image": "bg_room"})"},
          {2, R"({"type": "ChangeBackgroundImageCommand", "image": "bg_street", "delay": 1})"},
          {3, R"({"type": "ChangeBackgroundImageCommand", "image": null})"}});
    execute(0);
    EXPECT_EQ(backgrounds->CurrentBackground(), "bg_room");
    execute(1);
    h.Step(59);
    EXPECT_EQ(backgrounds->CurrentBackground(), "bg_room");
    h.Step();
    EXPECT_EQ(backgrounds->CurrentBackground(), "bg_street");
    execute(2);
    EXPECT_EQ(backgrounds->spriteRen->sprite, "");
    EXPECT_EQ(transcript, (Lines{"background 'bg_room'", "background 'bg_street'", "background ''"}));
}

// Skipping runs the passed rows in order with their delays and durations dropped, which is why
// each camera line reads "over 0". The fixed origin (9, 9) never shows up in the transcript.
TEST_F(BackgroundCameraTest, SkippingLeavesTheLastBackgroundAndTheTargetCameraWithoutWaiting) {
    load({{1, R"({"type": "ChangeBackgroundImageCommand", "image": "bg_room"},
                 {"type": "CameraMovementCommand", "position": [5, 5], "zoom": 0.2, "duration": 3},)" +
                  LineEnd()},
          {2, R"({"type": "ChangeBackgroundImageCommand", "image": "bg_street", "delay": 2},
                 {"type": "CameraMovementCommand", "position": [3, 2], "zoom": 0.5, "duration": 2,
                  "delay": 1, "useFixedOriginPosition": true, "originPosition": [9, 9]},)" +
                  LineEnd()},
          {3, LineEnd()}});
    ASSERT_TRUE(system->SkipToRow(3));
    EXPECT_EQ(backgrounds->CurrentBackground(), "bg_street");
    expectCamera({3, 2, -10}, 2.7f);
    EXPECT_FALSE(cameraTweening());
    // Longer than any delay plus duration in the script, so a leftover timer or tween would show.
    h.StepFor(4);  // nothing was left waiting
    EXPECT_EQ(backgrounds->CurrentBackground(), "bg_street");
    expectCamera({3, 2, -10}, 2.7f);
    EXPECT_EQ(transcript, (Lines{"background 'bg_room'", "camera (5, 5, -10) size 4.32 over 0",
                                 "background 'bg_street'", "camera (3, 2, -10) size 2.7 over 0"}));
}

// Each case starts from (4, 4) at zoom 0.1, which is size 4.86, so a camera that did not move
// cannot pass. Cases that leave out the position end at (0, 0).
TEST_F(BackgroundCameraTest, MovementEndsAtTargetPlusOffsetWithZoomedSize) {
    struct Case {
        const char* name;
        const char* fields;
        Vec3 end;
        float size;
        bool atOnce;
    };
    const Case cases[] = {
        {"zoom 0.5 over 1 s", R"("position": [2, 1], "zoom": 0.5, "duration": 1)", {2, 1, -10}, 2.7f, false},
        {"zooming out", R"("position": [0, -1, 3], "zoom": -0.5, "duration": 0.5)", {0, -1, -7}, 8.1f, false},
        {"duration 0", R"("position": [-3, 0.5], "zoom": 0.25, "duration": 0)", {-3, 0.5f, -10}, 4.05f, true},
        {"negative duration", R"("position": [1, 1], "zoom": 0, "duration": -2)", {1, 1, -10}, 5.4f, true},
        // Zooms of 1 or more would leave no view; the size stops at the minimum.
        {"zoom 1", R"("zoom": 1, "duration": 0)", {0, 0, -10}, 0.5f, true},
        {"zoom 3 over time", R"("zoom": 3, "duration": 1)", {0, 0, -10}, 0.5f, false},
        {"origin ignored without duration",
         R"("useFixedOriginPosition": true, "originPosition": [9, 9], "originZoom": 0.9, "position": [1, 2],
            "duration": 0)",
         {1, 2, -10},
         5.4f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeCamera({4, 4}, 0.1f);
        play(std::string(R"({"type": "CameraMovementCommand", )") + c.fields + "}");
        if (c.atOnce) {
            expectCamera(c.end, c.size);
            EXPECT_FALSE(cameraTweening());
            // A single change means that the fixed origin was not visited on the way.
            ASSERT_EQ(transcript.size(), 1u);
        } else {
            // A timed move leaves the camera where it was until the first frame is stepped.
            expectCamera({4, 4, -10}, 4.86f);
            h.StepFor(1);
            expectCamera(c.end, c.size);
            EXPECT_FALSE(cameraTweening());
        }
    }
}

// The jump to the origin and the move are separate changes. After 15 of 60 frames the ease has
// covered 0.0625 of the way: x is 4 − 0.25 = 3.75 and the size 2.7 + 0.16875.
TEST_F(BackgroundCameraTest, FixedOriginJumpsThereThenEasesInOutToTheTarget) {
    placeCamera({-5, -5}, 0);
    play(R"({"type": "CameraMovementCommand", "useFixedOriginPosition": true, "originPosition": [4, 0],
             "originZoom": 0.5, "position": [0, 0], "zoom": 0, "duration": 1})");
    expectCamera({4, 0, -10}, 2.7f);
    h.Step(15);
    expectCamera({4 - 4 * kQuarterEase, 0, -10}, 2.7f + 2.7f * kQuarterEase);
    h.Step(45);
    expectCamera({0, 0, -10}, 5.4f);
    EXPECT_EQ(transcript,
              (Lines{"camera (4, 0, -10) size 2.7 over 0", "camera (0, 0, -10) size 5.4 over 1"}));
}

TEST_F(BackgroundCameraTest, NewMovementTakesOverFromWhereTheRunningOneIs) {
    load({{1, R"({"type": "CameraMovementCommand", "position": [8, 0], "zoom": 0.5, "duration": 4})"},
          {2, R"({"type": "CameraMovementCommand", "position": [0, 4], "zoom": 0, "duration": 1})"}});
    execute(0);
    h.StepFor(2);  // halfway, where InOutCubic is at half
    expectCamera({4, 0, -10}, 4.05f);
    execute(1);
    // One frame into an ease that starts slowly, the camera has barely left (4, 0) and size 4.05.
    // The narrow bounds would catch a jump to either movement's start or end.
    h.Step();
    const Vec3 after = cameraPosition();
    EXPECT_LT(after.x, 4.0f);
    EXPECT_GT(after.x, 3.9f);
    EXPECT_GT(camera->orthographicSize, 4.05f);
    EXPECT_LT(camera->orthographicSize, 4.1f);
    h.StepFor(1);
    expectCamera({0, 4, -10}, 5.4f);
    EXPECT_FALSE(cameraTweening());
    h.StepFor(2);  // the first movement, due to end now, is gone for good
    expectCamera({0, 4, -10}, 5.4f);
}

// A negative delay acts within the command itself, while a delay of 0, or none for the dim, still
// waits for the next frame. A delay of 0.5 s takes 30 frames.
TEST_F(BackgroundCameraTest, ResetAndDimWaitForTheirOwnDelay) {
    struct Case {
        const char* command;
        int framesToWait;  // -1: inside Execute
    };
    const Case cases[] = {
        {R"({"type": "CameraResetCommand", "delay": -1})", -1},
        {R"({"type": "CameraResetCommand", "delay": 0})", 1},
        {R"({"type": "CameraResetCommand", "delay": 0.5})", 30},
        {R"({"type": "DimSceneCommand", "amount": 0.5, "duration": 0, "delay": -0.1})", -1},
        {R"({"type": "DimSceneCommand", "amount": 0.5, "duration": 0})", 1},
        {R"({"type": "DimSceneCommand", "amount": 0.5, "duration": 0, "delay": 0.5})", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        placeCamera({3, 3}, 0.5f);
        // Clears the overlay that an earlier dim case left, or overlayShown would pass without a
        // new dim.
        effects->DimScreen(0, Color::Black(), 0);
        h.Step();
        transcript.clear();
        play(c.command);
        if (c.framesToWait > 0) {
            EXPECT_TRUE(transcript.empty());
            // For 30 frames this steps 29 that must stay silent, and the single step after it must
            // bring the change.
            h.Step(c.framesToWait - 1);
            EXPECT_TRUE(transcript.empty());
            h.Step();
        }
        ASSERT_EQ(transcript.size(), 1u);
        if (transcript[0].starts_with("reset")) {
            expectCamera({0, 0, -10}, 2.7f);  // the zoom stays
        } else {
            EXPECT_TRUE(overlayShown());
        }
    }
}

// Position and zoom run as separate tweens. A reset halfway through puts the camera at the origin
// at once, yet the size goes on from 4.05 to 2.7.
TEST_F(BackgroundCameraTest, ResetStopsTheMoveButNotTheZoomAndSnapsWhileMoving) {
    play(R"({"type": "CameraMovementCommand", "position": [6, 0], "zoom": 0.5, "duration": 2})");
    h.StepFor(1);
    play(R"({"type": "CameraResetCommand", "delay": -1})");
    expectCamera({0, 0, -10}, 4.05f);
    h.StepFor(1);
    expectCamera({0, 0, -10}, 2.7f);

    placeCamera({3.6f, -2.2f}, 0.5f);
    play(R"({"type": "CameraResetCommand", "delay": -1, "duration": 1})");
    std::vector<float> xs;
    // Stops one frame short of the full second, so that every position looked at belongs to a
    // running reset. Each must be a whole number even though the start, (3.6, −2.2), is not.
    for (int frame = 0; frame < 59; ++frame) {
        h.Step();
        const Vec3 at = cameraPosition();
        EXPECT_EQ(at.x, std::round(at.x));
        EXPECT_EQ(at.y, std::round(at.y));
        EXPECT_EQ(at.z, -10);
        if (xs.empty() || xs.back() != at.x)
            xs.push_back(at.x);
    }
    // Only changes of x are kept, so this shows that it steps down one unit at a time and never
    // turns back.
    EXPECT_EQ(xs, (std::vector<float>{3, 2, 1, 0}));
    h.Step();
    expectCamera({0, 0, -10}, 2.7f);
    EXPECT_EQ(transcript, (Lines{"reset over 1"}));
}

class CameraAnimationTest : public BackgroundCameraTest {
protected:
    // One folder per test process: ctest runs the cases of this fixture side by side.
    std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("velorath-camera-clips-" + std::to_string(::getpid()));

    // Points the clip lookup at the empty folder before any test body plays a clip.
    CameraAnimationTest() {
        std::filesystem::create_directories(folder);
        effects->CameraClips.folder = folder.string();
    }
    ~CameraAnimationTest() override { std::filesystem::remove_all(folder); }

    // The file name without .anim.json is the name that commands use. The temporary stream closes
    // at the end of the statement, so the clip is fully written before anything reads it.
    void writeClip(const std::string& name, const std::string& json) {
        std::ofstream(folder / (name + ".anim.json")) << json;
    }
    // A named clip is played by putting it in place of the Idle state's clip, so this tells which
    // clip was taken last.
    const engine::AnimationClip* idleClip() const { return effects->animator->Clip("Idle"); }
};

// One clip comes from code and the other from a file, whose inner name gives way to the file name.
// Skipping drops the 0.5 s delay.
TEST_F(CameraAnimationTest, ClipByNameReplacesTheIdleClipAndPlaysWhenPlayedOrSkipped) {
    engine::AnimationClip sway;
    sway.name = "sway";
    sway.length = 1;
    sway.position =
        engine::AnimationTrack<Vec3>{engine::Interpolation::Linear, {{0, {0, 0, -10}}, {1, {2, 0, -10}}}};
    effects->CameraClips.Register(sway);
    writeClip("push_in", R"({"name": "ignored", "tracks": {"zoom": {"keys": [{"time": 0, "value": 5.4},
                                                                             {"time": 2, "value": 3}]}}})");
    load({{1, R"({"type": "CameraAnimationCommand", "CameraAnimationClip": "sway"},)" + LineEnd()},
          {2, R"({"type": "CameraAnimationCommand", "CameraAnimationClip": "push_in", "delay": 0.5},)" +
                  LineEnd()},
          {3, LineEnd()}});
    execute(0);
    EXPECT_EQ(effects->animator->CurrentState(), "Idle");
    h.StepFor(1);
    // This clip has no zoom track, so the size stays at 5.4.
    expectCamera({2, 0, -10}, 5.4f);

    ASSERT_TRUE(system->SkipToRow(3));
    ASSERT_NE(idleClip(), nullptr);
    EXPECT_EQ(idleClip()->name, "push_in");
    h.StepFor(2);
    // The zoom track holds the orthographic size itself and not a command's zoom: its last key, 3
    // at 2 s, is the size.
    EXPECT_NEAR(camera->orthographicSize, 3.0f, 1e-4f);
    // The skip passes the first row again, hence the second sway.
    EXPECT_EQ(transcript, (Lines{"animation 'sway'", "animation 'sway'", "animation 'push_in'"}));
}

// A finished clip must not go on writing its last pose over later commands.
TEST_F(CameraAnimationTest, CameraObeysPlacementsMovesAndResetsAfterAClipHasPlayed) {
    engine::AnimationClip pan;
    pan.name = "pan";
    pan.length = 1;
    pan.position =
        engine::AnimationTrack<Vec3>{engine::Interpolation::Linear, {{0, {0, 0, -10}}, {1, {2, 1, -10}}}};
    pan.zoom = engine::AnimationTrack<float>{engine::Interpolation::Linear, {{0, 5.4f}, {1, 4}}};
    effects->CameraClips.Register(pan);
    load({{1, R"({"type": "CameraAnimationCommand", "CameraAnimationClip": "pan"},)" + LineEnd()},
          {2, R"({"type": "CameraMovementCommand", "position": [5, 1, 0], "zoom": 0.5, "duration": 0})"},
          {3, R"({"type": "CameraMovementCommand", "position": [-3, 0, 0], "zoom": 0, "duration": 0.5})"},
          {4, R"({"type": "CameraResetCommand", "delay": -1, "duration": 0})"}});
    execute(0);
    // Half a second past the clip's end the camera holds the last key, (2, 1) at size 4. The full
    // second stepped after each later command gives the animator time to pull it back, if it still
    // could.
    h.StepFor(1.5);
    expectCamera({2, 1, -10}, 4);
    execute(1);
    h.StepFor(1);
    expectCamera({5, 1, -10}, 2.7f);
    execute(2);
    h.StepFor(1);
    expectCamera({-3, 0, -10}, 5.4f);
    execute(3);
    h.StepFor(1);
    expectCamera({0, 0, -10}, 5.4f);
}

// A missing file and a name with path parts are warnings, whereas a file that exists but has an
// unknown track is an error naming file and field. In each case the Idle clip keeps its empty name
// and nothing reaches the transcript.
TEST_F(CameraAnimationTest, UnknownOrUnsafeClipNamesLeaveTheAnimationAlone) {
    writeClip("broken", R"({"tracks": {"wobble": {}}})");
    struct Case {
        const char* name;
        LogLevel level;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", LogLevel::Warning, "Camera clip 'missing' not found"},
        {"../velorath-camera-clips/broken", LogLevel::Warning, "is not a plain file name"},
        {"broken", LogLevel::Error, "broken.anim.json: tracks.wobble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case, so that an earlier case's message cannot satisfy this one.
        LogCapture log;
        play(std::string(R"({"type": "CameraAnimationCommand", "CameraAnimationClip": ")") + c.name + "\"}");
        EXPECT_TRUE(log.ContainsSubstring(c.level, c.logged));
        EXPECT_EQ(idleClip()->name, "");
        EXPECT_TRUE(transcript.empty());
    }
}

}  // namespace
}  // namespace stage_testing
