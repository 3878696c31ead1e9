/*
 * Runs coroutine tasks on a host component and checks in which frame they resume and what ends
 * them early. StartTask runs a body up to its first wait, and each Step then resumes the tasks
 * whose wait is over. Bodies receive pointers as parameters instead of using captures: parameters
 * are stored in the coroutine frame, while captures stay in the lambda object. They report through
 * the fixture's trace or through flags. The harness advances 1/60 s a step, so 0.5 s is 30 steps.
 */
#include "engine/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;

namespace {

struct Host : Component {};

// The member order matters: object is created from h, and host is added to object.
struct Fixture : ::testing::Test {
    Harness h;
    GameObject* object = h.engine().CreateObject("host");
    Host* host = object->AddComponent<Host>();
    std::vector<std::string> trace;
};

// A hand-driven wait: it holds a task until the test sets done.
struct FlagOp : Waitable {
    bool done = false;
    bool KeepWaiting() override { return !done; }
};

}  // namespace

using TaskTiming = Fixture;

TEST_F(TaskTiming, FirstStepRunsInsideTheStartCall) {
    auto body = [](Fixture* f) -> Task {
        f->trace.push_back("first");
        co_await NextFrame();
        f->trace.push_back("second");
    };
    TaskRef ref = host->StartTask(body(this));
    // The body has already run to its first wait, before any Step.
    EXPECT_EQ(trace, std::vector<std::string>{"first"});
    EXPECT_TRUE(ref.IsRunning());
    h.Step();
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_TRUE(ref.IsDone());
}

TEST_F(TaskTiming, SecondsResumesOnTheFirstFrameAtOrAfterTheDelay) {
    std::int64_t resumedAt = -1;
    auto body = [](Fixture* f, std::int64_t* at) -> Task {
        co_await Seconds(1.5);
        *at = f->h.engine().frameCount();
    };
    (void)host->StartTask(body(this, &resumedAt));
    // 1.5 s * 60 = 90 frames, so after 89 steps the task must still be waiting.
    h.Step(89);
    EXPECT_EQ(resumedAt, -1);
    h.Step();
    EXPECT_EQ(resumedAt, 90);
    EXPECT_DOUBLE_EQ(h.engine().time(), 1.5);
}

TEST_F(TaskTiming, LongRunsDoNotDrift) {
    // 36000 frames at 60 per second are 600 s. Adding up 1/60 that many times would gather
    // rounding error, which this comparison would reveal.
    h.Step(60 * 60 * 10);
    EXPECT_DOUBLE_EQ(h.engine().time(), 600.0);
    EXPECT_EQ(h.engine().frameCount(), 36000);
}

TEST_F(TaskTiming, RealSecondsIgnoresTimeScaleWhileSecondsStandsStill) {
    bool realDone = false, scaledDone = false;
    // Both factory functions give a WaitSeconds, so one body serves for real and scaled time.
    auto wait = [](WaitSeconds w, bool* flag) -> Task {
        co_await w;
        *flag = true;
    };
    (void)host->StartTask(wait(RealSeconds(0.5), &realDone));
    (void)host->StartTask(wait(Seconds(0.5), &scaledDone));
    // Set after both waits have begun, so the scaled one has to notice the change while it is
    // pending.
    h.engine().SetTimeScale(0);
    h.Step(30);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    EXPECT_DOUBLE_EQ(h.engine().time(), 0.0);
    h.engine().SetTimeScale(1);
    // The scaled wait made no progress during the frozen frames and needs its full 30 frames now.
    h.Step(30);
    EXPECT_TRUE(scaledDone);
}

TEST_F(TaskTiming, ZeroDelayRunsOnTheNextFrame) {
    int steps = 0;
    auto body = [](int* n) -> Task {
        co_await Seconds(0);
        ++*n;
    };
    (void)host->StartTask(body(&steps));
    // A zero delay still suspends the task; it does not continue inside StartTask.
    EXPECT_EQ(steps, 0);
    h.Step();
    EXPECT_EQ(steps, 1);
}

TEST_F(TaskTiming, UntilWhileAndOperationsArePolledEachFrame) {
    bool gate = false;
    FlagOp op;
    auto body = [](Fixture* f, bool* g, FlagOp* o) -> Task {
        co_await Until([g] { return *g; });
        f->trace.push_back("until");
        co_await While([g] { return *g; });
        f->trace.push_back("while");
        // Awaited by reference, so the operation has to outlive the wait; here it lives in the
        // test function.
        co_await *o;
        f->trace.push_back("op");
    };
    (void)host->StartTask(body(this, &gate, &op));
    h.Step(3);
    EXPECT_TRUE(trace.empty());
    gate = true;
    // Until ends, and the body goes straight on to While, which suspends because the gate is still
    // true.
    h.Step();
    EXPECT_EQ(trace, std::vector<std::string>{"until"});
    gate = false;
    // While ends and the task is now held by op, which is why the next two steps add nothing.
    h.Step();
    EXPECT_EQ(trace.size(), 2u);
    h.Step(2);
    EXPECT_EQ(trace.size(), 2u);
    op.done = true;
    h.Step();
    EXPECT_EQ(trace.back(), "op");
}

TEST_F(TaskTiming, AwaitingAnotherTaskResumesInTheFrameItEnds) {
    auto child = [](Fixture* f) -> Task {
        f->trace.push_back("child start");
        co_await Seconds(0.1);
        f->trace.push_back("child end");
    };
    // The child lambda is taken by value, so it lives in the parent's frame for as long as the
    // parent needs it.
    auto parent = [](Fixture* f, decltype(child) c) -> Task {
        co_await c(f);
        f->trace.push_back("parent after " + std::to_string(f->h.engine().frameCount()));
    };
    (void)host->StartTask(parent(this, child));
    EXPECT_EQ(trace, std::vector<std::string>{"child start"});
    h.StepFor(0.1);
    // 0.1 s is 6 frames; the parent continues in frame 6 itself, not in frame 7.
    EXPECT_EQ(trace, (std::vector<std::string>{"child start", "child end", "parent after 6"}));
}

TEST_F(TaskTiming, AwaitingAStartedTaskReference) {
    auto child = []() -> Task { co_await Seconds(0.5); };
    TaskRef started = host->StartTask(child());
    auto parent = [](Fixture* f, TaskRef r) -> Task {
        co_await r;
        f->trace.push_back("after");
    };
    (void)host->StartTask(parent(this, started));
    h.Step(29);
    EXPECT_TRUE(trace.empty());
    h.Step();
    EXPECT_EQ(trace.size(), 1u);
}

using TaskEnding = Fixture;

TEST_F(TaskEnding, StoppingNeverRunsTheRestOfTheBody) {
    auto body = [](Fixture* f) -> Task {
        co_await NextFrame();
        f->trace.push_back("rest");
    };
    TaskRef ref = host->StartTask(body(this));
    ref.Stop();
    // Stopping an ended task has no further effect, and the status stays Stopped.
    ref.Stop();  // idempotent
    h.Step(3);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(ref.Status(), TaskStatus::Stopped);
}

TEST_F(TaskEnding, StopAllTasksOfAHostLeavesOtherHostsRunning) {
    auto* other = h.engine().CreateObject("other")->AddComponent<Host>();
    // The tag is taken by value so that the frame owns a copy; a reference would dangle once the
    // temporary made for the StartTask call is gone.
    auto body = [](Fixture* f, std::string tag) -> Task {
        co_await NextFrame();
        f->trace.push_back(tag);
    };
    (void)host->StartTask(body(this, "a"));
    (void)host->StartTask(body(this, "b"));
    (void)other->StartTask(body(this, "c"));
    host->StopAllTasks();
    h.Step();
    EXPECT_EQ(trace, std::vector<std::string>{"c"});
}

TEST_F(TaskEnding, DestroyedHostsTaskNeverResumes) {
    auto body = [](Fixture* f) -> Task {
        co_await Seconds(0.5);
        f->trace.push_back("resumed");
    };
    (void)host->StartTask(body(this));
    h.engine().Destroy(object);
    // Twice the 30 frames of the delay, so a surviving task would have shown itself.
    h.Step(60);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(h.engine().Tasks().Count(), 0u);
}

TEST_F(TaskEnding, DisablingTheHostOrItsObjectEndsItsTasks) {
    auto body = [](Fixture* f) -> Task {
        // Never returns by itself, so an end to the ticks can only come from the host.
        while (true) {
            co_await NextFrame();
            f->trace.push_back("tick");
        }
    };
    (void)host->StartTask(body(this));
    h.Step();
    host->SetEnabled(false);
    // Enabling again does not revive the task: the trace keeps its single tick from the first
    // Step.
    host->SetEnabled(true);
    h.Step(2);
    EXPECT_EQ(trace.size(), 1u);
    (void)host->StartTask(body(this));
    // The second task is still at its first wait, so it ends without adding a tick.
    object->SetActive(false);
    object->SetActive(true);
    h.Step(2);
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(TaskEnding, TaskThatDestroysItsOwnHostStopsAtItsNextWait) {
    auto body = [](Fixture* f) -> Task {
        co_await NextFrame();
        // The body keeps running after this call until its next wait. The host is gone at the end
        // of the frame, so the line after that wait is never reached.
        f->h.engine().Destroy(f->object);
        co_await NextFrame();
        f->trace.push_back("after");
    };
    (void)host->StartTask(body(this));
    h.Step(3);
    EXPECT_TRUE(trace.empty());
}

TEST_F(TaskEnding, ExceptionIsLoggedAndEndsOnlyThatTask) {
    LogCapture log;
    auto failing = []() -> Task {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    auto healthy = [](Fixture* f) -> Task {
        co_await Seconds(0.1);
        f->trace.push_back("healthy");
    };
    (void)host->StartTask(failing());
    (void)host->StartTask(healthy(this));
    // The throw comes in frame 1 and the healthy task ends in frame 6, so it must live through the
    // failure.
    h.StepFor(0.2);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "boom"));
    EXPECT_EQ(trace, std::vector<std::string>{"healthy"});
}

TEST_F(TaskEnding, TasksStartedDuringThePassWaitForTheNextFrame) {
    auto inner = [](Fixture* f) -> Task {
        f->trace.push_back("inner first");
        co_await NextFrame();
        f->trace.push_back("inner second");
    };
    auto outer = [](Fixture* f, decltype(inner) in) -> Task {
        co_await NextFrame();
        (void)f->host->StartTask(in(f));
    };
    (void)host->StartTask(outer(this, inner));
    h.Step();
    // The inner task runs its first part inside StartTask, but the pass that is under way does not
    // resume it a second time.
    EXPECT_EQ(trace, std::vector<std::string>{"inner first"});
    h.Step();
    EXPECT_EQ(trace.back(), "inner second");
}

TEST_F(TaskEnding, InactiveHostCannotStartTasks) {
    LogCapture log;
    object->SetActive(false);
    bool ran = false;
    auto body = [](bool* r) -> Task {
        *r = true;
        // Makes the lambda a coroutine; without a co_ keyword it would be an ordinary function
        // lacking a return value.
        co_return;
    };
    TaskRef ref = host->StartTask(body(&ran));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ref.IsRunning());
    // The refused start leaves one warning and hands back a reference that is not running.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}
