/*
 * Checks the tween runner against exact frame counts: easing curves, end values, delays, time
 * scale, snapping, killing, changes made from callbacks, and the transform, punch and shake
 * helpers. Tweens read and write through a getter and a setter and may carry a target address,
 * which Kill and IsTweening use to find them. Each harness Step advances its engine's runner by
 * 1/60 s, so a duration of 1 ends on step 60. Tests usually stop one step before an end and then
 * take that step.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/TransformTweens.h"

namespace engine {
namespace {

// Compares exactly, without tolerance, because snapped values must be true whole numbers.
bool isWhole(float v) {
    return v == std::round(v);
}

class TweenTest : public ::testing::Test {
protected:
    // Declared first because the two references below are taken from it.
    Harness harness{1.0 / 60.0};
    Engine& engine = harness.engine();
    TweenRunner& tweens = engine.Tweens();

    // A float tween on `value`, keyed by its address.
    Tween& tweenFloat(float& value, float end, float duration) {
        return tweens
            .To<float>([&value] { return value; }, [&value](const float& v) { value = v; }, end, duration)
            .SetTarget(&value);
    }
};

// --- easing ------------------------------------------------------------------------------------------

TEST(EaseTest, EveryKindHasExactEndsItsOwnShapeAndNeverGoesBack) {
    struct Case {
        Ease ease;
        float quarter, half;
    };
    // The samples follow from the curve formulas. OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
    // InExpo at 0.5 is 2^(10 * (0.5 - 1)) = 2^-5 = 0.03125.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.5f},           {Ease::InQuad, 0.0625f, 0.25f},
        {Ease::OutQuad, 0.4375f, 0.75f},       {Ease::InOutQuad, 0.125f, 0.5f},
        {Ease::InCubic, 0.015625f, 0.125f},    {Ease::OutCubic, 0.578125f, 0.875f},
        {Ease::InOutCubic, 0.0625f, 0.5f},     {Ease::InExpo, 0.0055243f, 0.03125f},
        {Ease::OutExpo, 0.8232233f, 0.96875f}, {Ease::InOutExpo, 0.015625f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // Exact equality matters here: the plain InExpo formula gives 2^-10 at 0, not 0, so the
        // ends need separate handling.
        EXPECT_EQ(EaseValue(c.ease, 0), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1), 1.0f);
        // Input outside 0 to 1 is clamped to the nearer end.
        EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f);
        EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.quarter, 1e-6);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-6);
        float previous = 0;
        for (int i = 1; i <= 100; ++i) {
            // Walks the curve in steps of 0.01 and allows flat stretches but no step down and no
            // overshoot above 1.
            float v = EaseValue(c.ease, static_cast<float>(i) / 100);
            EXPECT_GE(v, previous) << "at " << i;
            EXPECT_LE(v, 1.0f);
            previous = v;
        }
    }
}

// --- values and timing -------------------------------------------------------------------------------

TEST_F(TweenTest, ValueTweensOfEveryTypeLandExactlyOnTheirEndAndCompleteOnce) {
    float f = 0;
    double d = 0;
    Vec2 v2;
    Vec3 v3;
    Color c = Color::Black();
    int completions = 0;
    auto count = [&] { ++completions; };

    tweens.To<float>([&] { return f; }, [&](const float& v) { f = v; }, 0.1f, 1).OnComplete(count);
    tweens.To<double>([&] { return d; }, [&](const double& v) { d = v; }, 1.0 / 3.0, 1).OnComplete(count);
    tweens.To<Vec2>([&] { return v2; }, [&](const Vec2& v) { v2 = v; }, Vec2{0.3f, -7.7f}, 1)
        .OnComplete(count);
    // The value type is deduced from the end value alone.
    tweens.To([&] { return v3; }, [&](const Vec3& v) { v3 = v; }, Vec3{1.1f, 2.2f, 3.3f}, 1)
        .OnComplete(count);
    tweens.To([&] { return c; }, [&](const Color& v) { c = v; }, Color{0.2f, 0.4f, 0.6f, 0.8f}, 1)
        .SetEase(Ease::InOutExpo)
        .OnComplete(count);
    EXPECT_EQ(tweens.ActiveCount(), 5u);

    // 59/60 s, one frame short of the end, so nothing may have completed.
    harness.Step(59);
    EXPECT_EQ(completions, 0);
    EXPECT_NE(f, 0.1f);
    harness.Step();
    EXPECT_EQ(completions, 5);
    // Compared without tolerance: the last step has to deliver the end value itself, not an
    // interpolation that lands close to it.
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, 1.0 / 3.0);
    EXPECT_EQ(v2, (Vec2{0.3f, -7.7f}));
    EXPECT_EQ(v3, (Vec3{1.1f, 2.2f, 3.3f}));
    EXPECT_EQ(c, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    // A finished tween must no longer write, so a value set from outside has to stay.
    f = 42;
    harness.Step(10);
    EXPECT_EQ(f, 42.0f);
    EXPECT_EQ(completions, 5);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float eased = 0, linear = 0;
    tweenFloat(eased, 10, 1);
    tweenFloat(linear, 10, 1).SetEase(Ease::Linear);
    harness.Step(30);
    // Halfway, OutQuad gives 1 - 0.5 * 0.5 = 0.75 of the way to 10, while the linear tween stands
    // at 5.
    EXPECT_NEAR(eased, 7.5f, 1e-4);
    EXPECT_NEAR(linear, 5.0f, 1e-4);
}

TEST_F(TweenTest, DelayLeavesTheValueAloneAndTheTweenStartsFromWhereTheValueIsThen) {
    float value = 0;
    tweenFloat(value, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    harness.Step(10);
    EXPECT_EQ(value, 0.0f);
    value = 4;  // something else moves it during the delay
    // Frame 29 of a 30-frame delay: the tween has not yet written anything.
    harness.Step(19);
    EXPECT_EQ(value, 4.0f);
    harness.Step(31);  // 0.5 s into the tween
    // The start value is read when the delay ends, so the tween runs from 4: 4 + (10 - 4) * 0.5 =
    // 7. Starting from the original 0 would give 5.
    EXPECT_NEAR(value, 7.0f, 1e-4);
    harness.Step(30);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweensOfNoDurationApplyTheirEndOnTheFirstStepAfterTheirDelay) {
    struct Case {
        float duration, delay;
        int frame;
    };
    // A negative duration acts like zero. The last case waits 0.25 s * 60 = 15 frames and then
    // finishes at once.
    const Case cases[] = {{0, 0, 1}, {-1, 0, 1}, {0, 0.25f, 15}};
    // Sized in advance because the tweens keep references to the elements; growing the vector
    // would move them.
    std::vector<float> values(std::size(cases), 0.0f);
    std::vector<int> completedAt(std::size(cases), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value, since the loop variable has moved on by the time the
        // callback runs.
        tweenFloat(values[i], 3, cases[i].duration).SetDelay(cases[i].delay).OnComplete([&, i] {
            completedAt[i] = static_cast<int>(harness.Frame());
        });
    }
    harness.Step(20);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(values[i], 3.0f) << i;
        EXPECT_EQ(completedAt[i], cases[i].frame) << i;
    }
}

TEST_F(TweenTest, DelayedCallRunsOnceOnTheFrameItsDelayPasses) {
    // At 60 fps these delays are whole frames; summed deltas may round just below them.
    struct Case {
        float delay;
        int frame;
    };
    // 0.51 s is 30.6 frames, so that call waits for frame 31; a zero delay runs on frame 1 and not
    // inside DelayedCall.
    const Case cases[] = {{0, 1}, {0.1f, 6}, {0.25f, 15}, {0.5f, 30}, {1, 60}, {1.5f, 90}, {0.51f, 31}};
    // Keeps a list of frames for each call, so a second run would show as an extra element.
    std::vector<std::vector<int>> ranAt(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        tweens.DelayedCall(cases[i].delay, [&, i] { ranAt[i].push_back(static_cast<int>(harness.Frame())); });
    harness.Step(120);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ranAt[i], std::vector<int>{cases[i].frame}) << "delay " << cases[i].delay;
}

TEST_F(TweenTest, UnscaledTweensAndCallsRunWhileTimeScaleIsZeroAndScaledOnesWait) {
    engine.SetTimeScale(0);
    float scaled = 0, unscaled = 0;
    int scaledCallFrame = 0, realCallFrame = 0, immediateCallFrame = 0;
    bool scaledDone = false;
    tweenFloat(scaled, 1, 0.5f).SetDelay(0.1f).OnComplete([&] { scaledDone = true; });
    // SetUpdate(true) puts the tween on unscaled time, for its delay as well as for its movement.
    tweenFloat(unscaled, 1, 0.5f).SetDelay(0.1f).SetUpdate(true);
    tweens.DelayedCall(0.25f, [&] { scaledCallFrame = static_cast<int>(harness.Frame()); });
    tweens.DelayedCall(
        0.25f, [&] { realCallFrame = static_cast<int>(harness.Frame()); }, true);
    // Even a call with no delay waits for game time to move.
    tweens.DelayedCall(0, [&] { immediateCallFrame = static_cast<int>(harness.Frame()); });

    // The delay takes 6 frames and the tween 30, so frame 35 is one short of the end: OutQuad at
    // 29/30 is about 0.9989.
    harness.Step(35);
    // 0.1 s of real-time delay and 0.5 s of tween end on frame 36.
    EXPECT_GT(unscaled, 0.9f);
    EXPECT_LT(unscaled, 1.0f);
    harness.Step();
    EXPECT_EQ(unscaled, 1.0f);
    // 0.25 s of real time is frame 15, although game time has not moved.
    EXPECT_EQ(realCallFrame, 15);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(scaledCallFrame, 0);
    EXPECT_EQ(immediateCallFrame, 0);
    EXPECT_FALSE(scaledDone);

    engine.SetTimeScale(1);
    // Game time starts moving after frame 36. The immediate call runs on 37, the 0.25 s call on
    // 51, and the scaled tween ends on 36 + 6 + 30 = 72, the last frame stepped here.
    harness.Step(36);
    EXPECT_EQ(immediateCallFrame, 37);
    EXPECT_EQ(scaledCallFrame, 36 + 15);
    EXPECT_EQ(scaled, 1.0f);
    EXPECT_TRUE(scaledDone);
}

TEST_F(TweenTest, SnappingKeepsWholeNumbersWhileMovingAndStillEndsExactly) {
    float f = 0;
    Vec3 v;
    tweenFloat(f, 10.5f, 1).SetSnapping(true);
    tweens.To([&] { return v; }, [&](const Vec3& x) { v = x; }, Vec3{3.7f, -20.2f, 9}, 1).SetSnapping(true);
    std::vector<float> seen;
    for (int frame = 1; frame < 60; ++frame) {
        harness.Step();
        EXPECT_TRUE(isWhole(f) && isWhole(v.x) && isWhole(v.y) && isWhole(v.z)) << "frame " << frame;
        // Collects the distinct values in order, to show that the number really travels and does
        // not sit at one whole value until the end.
        if (seen.empty() || seen.back() != f)
            seen.push_back(f);
    }
    EXPECT_GE(seen.size(), 8u);
    harness.Step();
    // The end value is exempt from snapping, so 10.5 arrives unrounded.
    EXPECT_EQ(f, 10.5f);
    EXPECT_EQ(v, (Vec3{3.7f, -20.2f, 9}));
}

// --- kill, handles, order ----------------------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompleteStopsInPlaceAndSkipsCompletion) {
    GameObject* card = engine.CreateObject("card");
    GameObject* other = engine.CreateObject("other");
    int completions = 0;
    TweenHandle move = TweenLocalMoveX(*card, 10, 1).OnComplete([&] { ++completions; }).Handle();
    TweenScale(*card, 2, 1).OnComplete([&] { ++completions; });
    TweenLocalMoveX(*other, 10, 1);
    harness.Step(30);
    // A copy taken halfway, to prove that the kill leaves the object where it was.
    const Transform atKill = card->transform;

    EXPECT_TRUE(tweens.IsTweening(card));
    // Two tweens share this target, the move and the scale; the one on other is not counted.
    EXPECT_EQ(tweens.Kill(card), 2);
    EXPECT_FALSE(tweens.IsTweening(card));
    EXPECT_TRUE(tweens.IsTweening(other));
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(move.IsComplete());
    // Nothing is left to find, so a repeated kill counts 0, as does a null target.
    EXPECT_EQ(tweens.Kill(card), 0);
    EXPECT_EQ(tweens.Kill(nullptr), 0);

    // Brings the total to 70 frames, past the end of the 60-frame tweens, so other finishes while
    // card must not move.
    harness.Step(40);
    EXPECT_EQ(card->transform.localPosition, atKill.localPosition);
    EXPECT_EQ(card->transform.localScale, atKill.localScale);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(other->transform.localPosition.x, 10.0f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndIncludingTweensStillInTheirDelay) {
    GameObject* card = engine.CreateObject("card");
    int completions = 0;
    TweenHandle move = TweenLocalMoveX(*card, 10, 1).OnComplete([&] { ++completions; }).Handle();
    TweenScale(*card, Vec3{2, 3, 1}, 1).OnComplete([&] { ++completions; });
    // Has its own axis beside the X move, and at frame 30 it is still far inside its 300-frame
    // delay.
    TweenLocalMoveY(*card, 7, 1).SetDelay(5).OnComplete([&] { ++completions; });
    harness.Step(30);

    // Completing writes the end values and runs the callbacks before Kill returns, even for the
    // tween that had not started.
    EXPECT_EQ(tweens.Kill(card, true), 3);
    EXPECT_EQ(card->transform.localPosition, (Vec3{10, 7, 0}));
    EXPECT_EQ(card->transform.localScale, (Vec3{2, 3, 1}));
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(move.IsComplete());
    EXPECT_FALSE(move.IsActive());
    // Goes past frame 360, where the delayed tween would have ended by itself, to catch a second
    // completion.
    harness.Step(400);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, HandlesFollowTheirTweenKillItAndOutliveTheRunner) {
    float a = 0, b = 0, c = 0;
    // A default-made handle refers to no tween and can still be asked.
    EXPECT_FALSE(TweenHandle{}.IsActive());
    TweenHandle ha = tweenFloat(a, 1, 0.5f).Handle();
    TweenHandle hb = tweenFloat(b, 1, 2).Handle();
    TweenHandle hc = tweenFloat(c, 1, 2).Handle();
    harness.Step(10);
    EXPECT_TRUE(ha.IsActive() && hb.IsActive() && hc.IsActive());

    hb.Kill(true);
    EXPECT_EQ(b, 1.0f);
    EXPECT_TRUE(hb.IsComplete());
    hb.Kill(false);  // a second kill of an ended tween changes nothing
    EXPECT_TRUE(hb.IsComplete());

    harness.Step(20);
    // The handle stays readable after its tween has ended and tells a finished tween from a killed
    // one.
    EXPECT_FALSE(ha.IsActive());
    EXPECT_TRUE(ha.IsComplete());
    // a and b have ended by now, so just c is counted, and without completion its handle reports
    // inactive and incomplete.
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_FALSE(hc.IsActive());
    EXPECT_FALSE(hc.IsComplete());

    TweenHandle orphan;
    {
        Harness other;
        float value = 0;
        // Assigned to a handle declared outside the block, so it is still there after the inner
        // engine and its runner are gone.
        orphan = other.engine()
                     .Tweens()
                     .To([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1)
                     .Handle();
        other.Step(5);
        EXPECT_TRUE(orphan.IsActive());
    }
    EXPECT_FALSE(orphan.IsActive());
    // Must do nothing: the setter refers to a variable that no longer exists.
    orphan.Kill(true);
}

TEST_F(TweenTest, CompletionsRunInTheOrderTweensFinishThenInCreationOrder) {
    std::vector<std::string> order;
    float a = 0, b = 0, c = 0, d = 0;
    tweenFloat(a, 1, 1).OnComplete([&] { order.push_back("a"); });
    tweenFloat(b, 1, 0.5f).OnComplete([&] { order.push_back("b"); });
    tweenFloat(c, 1, 1).OnComplete([&] { order.push_back("c"); });
    tweenFloat(d, 1, 0.5f).SetDelay(0.5f).OnComplete([&] { order.push_back("d"); });
    tweens.DelayedCall(1, [&] { order.push_back("call"); });
    harness.Step(30);
    EXPECT_EQ(order, std::vector<std::string>{"b"});
    harness.Step(30);
    // The last four all finish on frame 60. d started half a second late, but its delay plus its
    // duration also make 1 s, so creation order decides among them.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "d", "call"}));
}

// --- changes during a step ---------------------------------------------------------------------------

TEST_F(TweenTest, KillingTargetsFromACompletionIsSafeForTweensBeforeAndAfterIt) {
    float before = 0, trigger = 0, after = 0;
    int beforeDone = 0, afterDone = 0, killedSelf = -1;
    tweenFloat(before, 1, 1).OnComplete([&] { ++beforeDone; });
    tweenFloat(trigger, 1, 0.5f).OnComplete([&] {
        // A tween counts as ended before its completion runs, so it cannot find itself and the
        // result is 0.
        killedSelf = tweens.Kill(&trigger);
        tweens.Kill(&before);
        // Forces a tween that comes later in the same step to its end, so its completion runs
        // nested inside this one.
        tweens.Kill(&after, true);
    });
    tweenFloat(after, 5, 1).OnComplete([&] { ++afterDone; });

    harness.Step(30);
    EXPECT_EQ(killedSelf, 0);
    // Killed in place: it keeps the value it had reached and its completion never runs.
    EXPECT_LT(before, 1.0f);
    EXPECT_EQ(beforeDone, 0);
    EXPECT_EQ(after, 5.0f);
    EXPECT_EQ(afterDone, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    const float frozen = before;
    // Runs past frame 60, where both killed tweens would have ended, to show that neither writes
    // nor completes again.
    harness.Step(60);
    EXPECT_EQ(before, frozen);
    EXPECT_EQ(beforeDone, 0);
    EXPECT_EQ(afterDone, 1);
}

TEST_F(TweenTest, TweensAddedFromACompletionStartOnTheNextStep) {
    float first = 0, second = 0;
    int callFrame = 0;
    tweenFloat(first, 1, 0.5f).OnComplete([&] {
        tweenFloat(second, 1, 1).SetEase(Ease::Linear);
        tweens.DelayedCall(0, [&] { callFrame = static_cast<int>(harness.Frame()); });
    });
    harness.Step(30);
    EXPECT_EQ(first, 1.0f);
    // Created during step 30, after that step began, so it must not move until step 31.
    EXPECT_EQ(second, 0.0f);
    EXPECT_EQ(callFrame, 0);
    EXPECT_EQ(tweens.ActiveCount(), 2u);
    harness.Step();
    // One linear frame out of 60; had it also moved in the step that created it, this would be
    // 2/60.
    EXPECT_NEAR(second, 1.0f / 60, 1e-5);
    EXPECT_EQ(callFrame, 31);
}

TEST_F(TweenTest, DestroyingTheTargetDropsItsTweensWithoutCompletion) {
    GameObject* card = engine.CreateObject("card");
    GameObject* holder = engine.CreateObject("holder");
    Component* component = holder->AddComponent<Component>();
    int completions = 0;
    auto count = [&] { ++completions; };
    TweenHandle move = TweenLocalMove(*card, Vec3{5, 5, 0}, 1).OnComplete(count).Handle();
    tweens.PunchScale(*card, Vec3{1, 1, 0}, 1).OnComplete(count);
    tweens.ShakePosition(*card, 1, Vec3{3, 3, 0}).OnComplete(count);
    float fade = 0;
    // The setter writes a local variable, so nothing but the target ties this tween to the
    // component's lifetime.
    tweens.To([&] { return fade; }, [&](const float& v) { fade = v; }, 1.0f, 1)
        .SetTarget(component)
        .OnComplete(count);
    tweens.DelayedCall(0.5f, count).SetTarget(component);
    harness.Step(10);

    engine.Destroy(card);
    engine.Destroy(component);
    harness.Step();  // both are destroyed at the end of this frame
    // Move, punch, shake, fade and delayed call are still held, because the objects went away
    // after the runner had done its work in this frame. The next step finds the targets dead and
    // drops them.
    EXPECT_EQ(tweens.ActiveCount(), 5u);
    harness.Step();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(move.IsComplete());
    harness.Step(60);
    EXPECT_EQ(completions, 0);
    // Asks for completion, but the dropped tweens are gone from the runner and cannot be completed
    // any more.
    EXPECT_EQ(tweens.KillAll(true), 0);
}

TEST_F(TweenTest, ThrowingCallbacksAndNestedStepsAreLoggedAndTheRestCarryOn) {
    // Has to exist before the failures, since the test counts the errors exactly.
    LogCapture log;
    float a = 0, b = 0, c = 0;
    bool bDone = false, cDone = false;
    tweenFloat(a, 1, 0.5f).OnComplete([] { throw std::runtime_error("completion boom"); });
    // Throws on its first write. The tween is then abandoned, which is why bDone, set by this
    // tween and not by the one on b, stays false.
    tweens.To<float>([] { return 0.0f; }, [](const float&) { throw std::runtime_error("setter boom"); }, 1, 1)
        .OnComplete([&] { bDone = true; });
    // Steps the runner from inside its own step; the inner call is refused with an error, and the
    // outer step goes on.
    tweenFloat(b, 1, 0.5f).OnComplete([&] { tweens.Step(1, 1); });
    tweenFloat(c, 1, 1).OnComplete([&] { cDone = true; });
    harness.Step(60);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(bDone);
    EXPECT_TRUE(cDone);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "completion boom"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "setter boom"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "nested step"));
    // One error for each failure. A setter tween that was kept alive would log again on each later
    // frame.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

// --- transform tweens --------------------------------------------------------------------------------

TEST_F(TweenTest, TransformHelpersReachTheirEndsOnTheObjectsOwnEngine) {
    // The free function must lead to this harness's runner, as the helpers below take no runner
    // argument.
    EXPECT_EQ(&Tweens(), &engine.Tweens());
    GameObject* parent = engine.CreateObject("parent");
    parent->transform.localPosition = {100, 0, 0};
    parent->transform.localScale = {2, 2, 1};
    GameObject* child = engine.CreateObject("child", parent);
    GameObject* card = engine.CreateObject("card");

    // Given in world space. Under the parent this means a local (110 - 100) / 2 = 5 and 20 / 2 =
    // 10, as checked at the end.
    TweenMove(*child, Vec3{110, 20, 0}, 1);
    TweenLocalMoveX(*card, 5, 1);
    TweenLocalMoveY(*card, -3, 0.5f);
    TweenScale(*card, 1.5f, 1);
    TweenRotateZ(*card, 450, 1);
    EXPECT_TRUE(tweens.IsTweening(child));
    EXPECT_TRUE(tweens.IsTweening(card));
    harness.Step(30);
    EXPECT_EQ(card->transform.localPosition.y, -3.0f);
    // Halfway, OutQuad has reached 450 * 0.75 = 337.5 degrees. Taking 450 as 90 would keep the
    // angle far below 300.
    EXPECT_GT(card->transform.localEulerAngles.z, 300.0f);  // no wrap to the short way round
    harness.Step(30);

    EXPECT_NEAR(child->WorldPosition().x, 110, 1e-4);
    EXPECT_NEAR(child->WorldPosition().y, 20, 1e-4);
    EXPECT_EQ(child->transform.localPosition, (Vec3{5, 10, 0}));
    EXPECT_EQ(card->transform.localPosition, (Vec3{5, -3, 0}));
    // The single-number form scales all three axes, z included.
    EXPECT_EQ(card->transform.localScale, (Vec3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(card->transform.localEulerAngles.z, 450.0f);
    EXPECT_FALSE(tweens.IsTweening(card));
}

TEST_F(TweenTest, PunchSwingsTowardThePunchBackByElasticityAndEndsExactlyAtTheStart) {
    for (float elasticity : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(elasticity);
        Harness h;
        GameObject* card = h.engine().CreateObject("card");
        card->transform.localPosition = {3, 4, 0};
        card->transform.localScale = {1, 1, 1};
        TweenRunner& runner = h.engine().Tweens();
        runner.PunchPosition(*card, Vec3{10, 0, 0}, 2, 2, elasticity);
        runner.PunchScale(*card, Vec3{0.5f, 0.5f, 0}, 2, 2, elasticity);
        // The offsets are measured from the start position, so zero means at rest.
        float lowest = 0, highest = 0, firstMove = 0;
        // Stops one frame before the end of the 2 s punch, leaving the final step to be checked
        // separately.
        for (int frame = 1; frame < 120; ++frame) {
            h.Step();
            const float offset = card->transform.localPosition.x - 3;
            // Stays zero until the first real movement, so the sign of that movement can be
            // checked.
            if (firstMove == 0)
                firstMove = offset;
            lowest = std::min(lowest, offset);
            highest = std::max(highest, offset);
            // The punch has no part along this axis, so it must not drift even slightly.
            EXPECT_EQ(card->transform.localPosition.y, 4.0f);
            EXPECT_EQ(card->transform.localScale.z, 1.0f);
        }
        EXPECT_GT(firstMove, 0.0f);
        EXPECT_GT(highest, 7.0f);
        EXPECT_LE(highest, 10.0f);
        // The swing back is limited to the punch times elasticity: at 0.5 the offset may reach -5,
        // at 0 it may not pass the start beyond the tolerance.
        EXPECT_GE(lowest, -10.0f * elasticity - 1e-4f);
        // Without elasticity there is no swing back to demand. At 0.5 the lowest offset must pass
        // below -1.5, so the two checks together bracket it.
        if (elasticity > 0) {
            EXPECT_LT(lowest, -3.0f * elasticity);
        }
        h.Step();
        // Exact, so repeated punches leave no accumulated offset.
        EXPECT_EQ(card->transform.localPosition, (Vec3{3, 4, 0}));
        EXPECT_EQ(card->transform.localScale, (Vec3{1, 1, 1}));
    }
}

TEST_F(TweenTest, ShakeStaysWithinStrengthFadesOutEndsAtTheStartAndReplaysTheSame) {
    // Builds a new harness on each call, so two runs share no state and can be compared value by
    // value.
    auto run = [](bool snapping) {
        Harness h;
        GameObject* card = h.engine().CreateObject("card");
        card->transform.localPosition = {3, 4, 5};
        h.engine().Tweens().ShakePosition(*card, 1, Vec3{6, 2, 0}, 10, 90, true, snapping);
        std::vector<Vec3> path;
        // The shake lasts 60 frames; the extra one shows that the object also stays at rest
        // afterwards.
        for (int frame = 0; frame < 61; ++frame) {
            h.Step();
            // Subtracts the start position, leaving the bare shake offset.
            path.push_back(card->transform.localPosition - Vec3{3, 4, 5});
        }
        return path;
    };
    const std::vector<Vec3> path = run(false);
    // Exact equality of two runs, so the shake may not draw on a random source that differs
    // between them.
    EXPECT_EQ(path, run(false));
    EXPECT_EQ(path.back(), (Vec3{0, 0, 0}));
    float largest = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_LE(std::abs(path[i].x), 6.0f);
        EXPECT_LE(std::abs(path[i].y), 2.0f);
        // Zero strength on an axis means no movement on it.
        EXPECT_EQ(path[i].z, 0.0f);
        largest = std::max(largest, std::abs(path[i].x));
        // Index 45 is frame 46, inside the last quarter of the shake, where the fading must have
        // brought the offset well below the full strength of 6.
        if (i >= 45) {
            EXPECT_LT(path[i].Length(), 1.5f) << "frame " << i + 1;
        }
    }
    // Guards against passing with an object that hardly moves, since the limits above would accept
    // that.
    EXPECT_GT(largest, 3.0f);

    // With snapping the offsets stay whole too, because the start position consists of whole
    // numbers.
    for (const Vec3& offset : run(true))
        EXPECT_TRUE(isWhole(offset.x) && isWhole(offset.y));
}

}  // namespace
}  // namespace engine
