/*
 * Plays clips on an object through a small state machine and checks the pose, the clock and the
 * current state after exact numbers of frames. A state has a name and a clip; Play or a transition
 * makes it current, and each step then advances its time and writes the sampled position to the
 * object and the zoom to a camera. Transitions are tried against stored parameters while stepping.
 * With frames of 0.25 seconds, the expected values can be worked out by hand and are exact.
 */
#include "engine/stage/Animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/stage/Camera.h"

namespace engine {
namespace {

// Position x runs 0 → 10 and zoom 5 → 3 over `length` seconds, linearly.
AnimationClip rampClip(float length, bool loop) {
    AnimationClip clip;
    clip.length = length;
    clip.loop = loop;
    // Both keys have z at −10, so only x changes along the clip.
    clip.position = AnimationTrack<Vec3>{Interpolation::Linear, {{0, {0, 0, -10}}, {length, {10, 0, -10}}}};
    clip.zoom = AnimationTrack<float>{Interpolation::Linear, {{0, 5}, {length, 3}}};
    return clip;
}

class AnimatorTest : public ::testing::Test {
protected:
    // Quarter-second frames keep the clip times exact.
    Harness harness{0.25};
    // The members from here on are built from one another, so their order matters: the engine
    // comes from the harness, the object from the engine and the animator from the object.
    Engine& engine = harness.engine();
    GameObject* object = engine.CreateObject("Rig");
    Animator* animator = object->AddComponent<Animator>();

    float x() const { return object->transform.localPosition.x; }
};

TEST_F(AnimatorTest, TheDefaultIdleStatePlaysAnEmptyClipThatMovesNothing) {
    EXPECT_EQ(animator->CurrentState(), "Idle");
    ASSERT_TRUE(animator->HasState("Idle"));
    EXPECT_FALSE(animator->Clip("Idle")->HasTracks());
    object->transform.localPosition = {3, 4, 5};
    harness.Step(4);
    EXPECT_EQ(object->transform.localPosition, Vec3(3, 4, 5));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
}

TEST_F(AnimatorTest, ClipsSetValuesAbsolutelyAndLoopOrEndOnTheirLastKey) {
    auto* camera = object->AddComponent<Camera>();
    animator->SetClip("Pan", rampClip(1, false));
    object->transform.localPosition = {50, 50, 50};
    ASSERT_TRUE(animator->Play("Pan"));
    // The pose of time 0 applies at once.
    EXPECT_EQ(object->transform.localPosition, Vec3(0, 0, -10));
    // Two frames are 0.5 of the clip's 1 second: x is halfway to 10, and the zoom is halfway from
    // 5 to 3, which is 4.
    harness.Step(2);
    EXPECT_FLOAT_EQ(x(), 5);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 4);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
    harness.Step(2);
    EXPECT_FLOAT_EQ(x(), 10);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 3);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
    // Once the clip has ended, whatever moves the object next keeps it where it put it.
    object->transform.localPosition = {-4, 1, -10};
    camera->orthographicSize = 7;
    harness.Step(4);
    EXPECT_EQ(object->transform.localPosition, Vec3(-4, 1, -10));
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);

    animator->SetClip("Loop", rampClip(1, true));
    // The second argument is the starting point as a fraction of the clip, so x begins at 5.
    animator->Play("Loop", 0.5f);
    EXPECT_FLOAT_EQ(x(), 5);
    // Three frames lead from 0.5 to 1.25. The pose wraps to 0.25 and x to 2.5, while the
    // normalized time goes on counting past 1.
    harness.Step(3);
    EXPECT_FLOAT_EQ(x(), 2.5f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.25f);

    animator->speed = 2;
    // At double speed one frame adds 0.5 seconds: 1.25 becomes 1.75, and x is 7.5.
    harness.Step();
    EXPECT_FLOAT_EQ(x(), 7.5f);
}

TEST_F(AnimatorTest, ZoomReachesACameraBelowAndIsIgnoredWithoutOne) {
    animator->SetClip("Idle", rampClip(1, false));
    harness.Step(2);
    EXPECT_FLOAT_EQ(x(), 5);  // no camera anywhere: the position still plays

    // The camera is added while the clip is already running and still receives the zoom, so the
    // animator must not settle for good on having found none.
    GameObject* child = engine.CreateObject("Camera", object);
    auto* camera = child->AddComponent<Camera>();
    harness.Step();
    // The third frame is at 0.75 seconds: 5 − 0.75 × 2 = 3.5.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 3.5f);
    // Only the zoom goes to the child; the position track moves the animator's own object.
    EXPECT_EQ(child->transform.localPosition, Vec3());
}

TEST_F(AnimatorTest, ReplacingTheIdleClipRestartsItOnlyWhenIdleIsPlaying) {
    animator->SetClip("Idle", rampClip(2, true));
    harness.Step(3);
    // 0.75 of 2 seconds, times 10.
    EXPECT_FLOAT_EQ(x(), 3.75f);

    AnimationClip replacement = rampClip(2, true);
    replacement.position->keys = {{0, {100, 0, 0}}, {2, {200, 0, 0}}};
    animator->SetClip("Idle", replacement);
    EXPECT_DOUBLE_EQ(animator->StateSeconds(), 0);
    // The new clip's first pose is applied within SetClip, before any frame runs.
    EXPECT_FLOAT_EQ(x(), 100);
    harness.Step();
    // One frame is an eighth of the 2 seconds, so x moves an eighth of the way from 100 to 200.
    EXPECT_FLOAT_EQ(x(), 112.5f);

    // Another state's clip changes underneath without disturbing the one that plays.
    animator->SetClip("Other", rampClip(1, false));
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_DOUBLE_EQ(animator->StateSeconds(), 0.25);
    animator->Play("Other");
    // Setting a clip for a state that is not playing must not switch to it.
    animator->SetClip("Idle", rampClip(1, false));
    EXPECT_EQ(animator->CurrentState(), "Other");
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsAndChangesNothing) {
    animator->SetClip("Idle", rampClip(2, false));
    harness.Step(2);
    LogCapture log;
    EXPECT_FALSE(animator->Play("Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rig' has no state 'Missing'"));
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // Still the 0.5 seconds of the two frames above: the failed Play did not rewind the state.
    EXPECT_DOUBLE_EQ(animator->StateSeconds(), 0.5);
}

TEST_F(AnimatorTest, ParametersWithoutTransitionsAreJustStored) {
    // Parameters that were never set read as false and 0.
    EXPECT_FALSE(animator->GetBool("Ready"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0);
    animator->SetBool("Ready", true);
    animator->SetFloat("Speed", 1.5f);
    animator->SetTrigger("Tap");
    harness.Step(3);
    EXPECT_TRUE(animator->GetBool("Ready"));
    EXPECT_EQ(animator->GetFloat("Speed"), 1.5f);
    // Only a transition that fires uses up a trigger; here there is none, so it outlasts the
    // frames.
    EXPECT_TRUE(animator->IsTriggerSet("Tap"));
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetBool("Ready", false);
    EXPECT_FALSE(animator->GetBool("Ready"));
}

TEST_F(AnimatorTest, TransitionsFireOnTheirConditionsAndConsumeTriggers) {
    animator->SetClip("Ready", rampClip(1, true));
    animator->SetClip("Pulse", rampClip(1, false));
    using Mode = AnimatorConditionMode;
    // The fields are the source state, the target, the conditions, which must all hold, and an
    // optional exit time as a fraction of the clip.
    animator->AddTransition({"Idle", "Ready", {{Mode::If, "Ready"}}, {}});
    animator->AddTransition({"Ready", "Idle", {{Mode::IfNot, "Ready"}}, {}});
    // From any state.
    animator->AddTransition({"", "Pulse", {{Mode::Trigger, "Tap"}, {Mode::Greater, "Power", 0.5f}}, {}});
    // Back to Idle once the pulse has played out.
    animator->AddTransition({"Pulse", "Idle", {}, 1.0f});

    harness.Step();
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetBool("Ready", true);
    harness.Step();
    EXPECT_EQ(animator->CurrentState(), "Ready");
    // The frame in which a transition fires does not advance the new state; the next one brings x
    // to 2.5.
    EXPECT_FLOAT_EQ(x(), 0);  // a new state starts at its beginning
    harness.Step();
    EXPECT_FLOAT_EQ(x(), 2.5f);

    // A trigger whose other condition fails stays set until it can fire.
    animator->SetTrigger("Tap");
    // "Power" has not been set and reads as 0, which is not above 0.5.
    harness.Step();
    EXPECT_EQ(animator->CurrentState(), "Ready");
    EXPECT_TRUE(animator->IsTriggerSet("Tap"));
    animator->SetFloat("Power", 1);
    harness.Step();
    EXPECT_EQ(animator->CurrentState(), "Pulse");
    EXPECT_FALSE(animator->IsTriggerSet("Tap"));

    // Pulse was entered at time 0, so three frames reach 0.75, short of its exit time of 1; the
    // fourth reaches it.
    harness.Step(3);
    EXPECT_EQ(animator->CurrentState(), "Pulse");
    harness.Step();
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // "Ready" is still true, so the next frame goes on to Ready: one transition per frame.
    harness.Step();
    EXPECT_EQ(animator->CurrentState(), "Ready");

    // A transition from any state does not restart its own target while its condition keeps holding.
    animator->SetClip("Alarm", rampClip(1, true));
    animator->AddTransition({"", "Alarm", {{Mode::If, "Alarm"}}, {}});
    animator->SetBool("Alarm", true);
    harness.Step(3);
    EXPECT_EQ(animator->CurrentState(), "Alarm");
    // The first of the three frames enters Alarm at 0 and the other two add 0.25 each. Had the
    // transition fired again, the time would have gone back to 0.
    EXPECT_DOUBLE_EQ(animator->StateSeconds(), 0.5);
}

}  // namespace
}  // namespace engine
