/*
 * Checks that scaled waits, real-time waits, delayed calls and tweens agree on the frame in which
 * a delay ends. Each combination of frame length, delay and start frame gets a new harness, starts
 * the four side by side, steps past the latest end and compares the recorded frame numbers.
 */
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Task.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

struct Host : Component {};

// Writes the frame in which the wait ended; the target keeps its initial -1 if that never happens.
Task recordAfter(WaitSeconds wait, Engine* engine, std::int64_t* at) {
    co_await wait;
    *at = engine->frameCount();
}

}  // namespace

// Delays arrive as floats from content; each of these is a whole number of frames at both rates and
// must end on exactly that frame, for task waits and tweens alike, also when started after frame 0.
TEST(TimeReached, DelaysOfAWholeNumberOfFramesEndOnThatFrame) {
    // As doubles these floats lie slightly above the decimal value: 0.1f is about 0.1000000015, so
    // a plain comparison with 6/60 would end one frame late.
    const std::array<float, 6> delays = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 1.1f};
    for (double dt : {1.0 / 60.0, 1.0 / 30.0}) {
        for (float delay : delays) {
            for (int startFrame : {0, 7}) {
                SCOPED_TRACE(testing::Message()
                             << "dt " << dt << " delay " << delay << " start " << startFrame);
                Harness h(dt);
                Host* host = h.engine().CreateObject("host")->AddComponent<Host>();
                h.Step(startFrame);
                // Rounding removes the float error: 0.1f / (1/60) is about 6.0000001 and gives 6.
                const std::int64_t frames = std::llround(delay / dt);
                std::int64_t scaled = -1, real = -1, called = -1, tweenEnded = -1;
                (void)host->StartTask(recordAfter(Seconds(delay), &h.engine(), &scaled));
                (void)host->StartTask(recordAfter(RealSeconds(delay), &h.engine(), &real));
                Engine* engine = &h.engine();
                h.engine().Tweens().DelayedCall(delay, [&] { called = engine->frameCount(); });
                float value = 0;
                h.engine()
                    .Tweens()
                    .To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, delay)
                    .SetDelay(delay)
                    .OnComplete([&] { tweenEnded = engine->frameCount(); });
                // The tween needs its delay plus its duration, so 2 * frames. The two spare steps
                // let a late end show up as a wrong frame number instead of -1.
                h.Step(static_cast<int>(2 * frames + 2));
                EXPECT_EQ(scaled, startFrame + frames);
                EXPECT_EQ(real, startFrame + frames);
                EXPECT_EQ(called, startFrame + frames);
                EXPECT_EQ(tweenEnded, startFrame + 2 * frames);
            }
        }
    }
}
