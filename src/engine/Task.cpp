/*
 * Runs coroutines in steps tied to the engine's frames. An await stores in the TaskState what the
 * task waits for, and Step tests each waiting task and resumes those whose wait is over. Starting
 * a task runs its first step at once, and a task that finishes resumes its waiters within the same
 * call. The scheduler's list keeps the states alive while TaskRef holds a weak link. A coroutine
 * frame must not be destroyed while it is executing, so finish leaves it to resume in that case,
 * and compact later drops ended states from the list.
 */
#include "engine/Task.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {

bool ended(const TaskState& t) {
    return t.status == TaskStatus::Done || t.status == TaskStatus::Stopped;
}

// The pointer must not be null, since rethrowing a null one is undefined; resume checks that
// first.
std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

// --- waits -------------------------------------------------------------------------------------------

TaskPromise::WaitAwaiter TaskPromise::await_transform(WaitNextFrame) {
    state->wait = WaitKind::NextFrame;
    state->suspendFrame = state->scheduler->engine.frameCount();
    return {};
}

TaskPromise::WaitAwaiter TaskPromise::await_transform(WaitSeconds w) {
    Engine& e = state->scheduler->engine;
    state->wait = w.real ? WaitKind::RealSeconds : WaitKind::Seconds;
    // The start time must come from the same clock that waitOver reads for this kind of wait.
    state->waitStart = w.real ? e.unscaledTime() : e.time();
    state->waitSeconds = w.seconds;
    // waitOver refuses to end a wait in the frame it began, so a wait of zero seconds still lasts
    // until a later frame.
    state->suspendFrame = e.frameCount();
    return {};
}

// Both kinds share one test: the wait ends when the predicate equals resumeWhen, which is true for
// Until and false for While.
TaskPromise::WaitAwaiter TaskPromise::await_transform(WaitPredicate w) {
    state->wait = w.resumeWhen ? WaitKind::Until : WaitKind::While;
    state->resumeWhen = w.resumeWhen;
    state->predicate = std::move(w.predicate);
    state->suspendFrame = state->scheduler->engine.frameCount();
    return {};
}

TaskPromise::WaitAwaiter TaskPromise::await_transform(WaitOn w) {
    state->wait = WaitKind::Waitable;
    state->operation = w.operation;
    state->suspendFrame = state->scheduler->engine.frameCount();
    return {};
}

Task::Awaiter Task::operator co_await() && {
    return Awaiter{std::move(*this), nullptr};
}

bool Task::Awaiter::await_suspend(Task::Handle parent) {
    TaskState* ps = parent.promise().state;
    TaskScheduler& scheduler = *ps->scheduler;
    // The child runs its first step inside this call and may already have ended, or may not have
    // started because the host is inactive. In both cases returning false lets the parent go on
    // without suspending.
    started = scheduler.StartShared(*ps->host, std::move(child));
    if (!started || ended(*started))
        return false;
    ps->wait = WaitKind::Task;
    ps->awaited = started;
    // Marks the child as the parent's own, so finish stops it if the parent ends first. Awaiting a
    // TaskRef leaves this false, and that task then outlives its waiter.
    ps->ownsAwaited = true;
    ps->suspendFrame = scheduler.engine.frameCount();
    started->waiters.push_back(ps->weak_from_this());
    return true;
}

TaskRef::Awaiter TaskRef::operator co_await() const {
    return Awaiter{state.lock()};
}

// An expired reference counts as ended, so the awaiting task goes straight on.
bool TaskRef::Awaiter::await_ready() const noexcept {
    return !target || ended(*target);
}

bool TaskRef::Awaiter::await_suspend(Task::Handle parent) {
    TaskState* ps = parent.promise().state;
    ps->wait = WaitKind::Task;
    ps->awaited = target;
    ps->ownsAwaited = false;
    ps->suspendFrame = ps->scheduler->engine.frameCount();
    target->waiters.push_back(ps->weak_from_this());
    return true;
}

// --- references --------------------------------------------------------------------------------------

bool TaskRef::IsRunning() const {
    auto s = state.lock();
    return s && !ended(*s);
}

// Once nothing holds the state any more its outcome is gone, so even a task that ended as Done
// then reads as Stopped.
TaskStatus TaskRef::Status() const {
    auto s = state.lock();
    return s ? s->status : TaskStatus::Stopped;
}

void TaskRef::Stop() const {
    if (auto s = state.lock(); s && s->scheduler)
        s->scheduler->Stop(s);
}

bool TaskRef::hostIs(const Component* host) const {
    auto s = state.lock();
    return s && s->host == host;
}

// --- scheduler ---------------------------------------------------------------------------------------

TaskScheduler::~TaskScheduler() {
    StopAll();
}

TaskRef TaskScheduler::Start(Component& host, Task task) {
    return TaskRef(StartShared(host, std::move(task)));
}

std::shared_ptr<TaskState> TaskScheduler::StartShared(Component& host, Task task) {
    // From here on this function is responsible for the handle: it either destroys it or stores it
    // in a state.
    Task::Handle handle = task.Release();
    if (!handle)
        return nullptr;
    if (!host.IsActiveAndEnabled()) {
        Log::Warning("Task could not be started because the object '" +
                     (host.gameObject() ? host.gameObject()->Name() : std::string("?")) + "' is inactive");
        handle.destroy();
        return nullptr;
    }
    auto state = std::make_shared<TaskState>();
    state->handle = handle;
    state->host = &host;
    state->scheduler = this;
    // Has to be set before the first resume, because the awaits reach the state and its scheduler
    // through this pointer.
    handle.promise().state = state.get();
    ++host.taskCount;
    // Listed before it runs, so a StopAllOf made during the first step finds this task too.
    tasks.push_back(state);
    resume(state);
    return state;
}

void TaskScheduler::resume(const std::shared_ptr<TaskState>& state) {
    state->status = TaskStatus::Running;
    state->wait = WaitKind::None;
    state->predicate = nullptr;
    state->awaited.reset();
    // While this is set, finish does not destroy the frame, as a task that stops itself is still
    // executing in it.
    state->resuming = true;
    state->handle.resume();
    state->resuming = false;

    if (state->status == TaskStatus::Stopped) {
        // Stopped from inside its own step: the frame goes now that it has suspended.
        if (state->handle) {
            state->handle.destroy();
            state->handle = {};
        }
        return;
    }
    if (state->handle.done()) {
        // The exception is logged and goes no further. The task still ends as Done, so tasks
        // waiting on it carry on.
        if (auto error = state->handle.promise().error) {
            std::string hostName =
                state->host && state->host->gameObject() ? state->host->gameObject()->Name() : "?";
            Log::Error("Task on '" + hostName + "' ended by an exception: " + describe(error));
        }
        finish(state, TaskStatus::Done);
        return;
    }
    state->status = TaskStatus::Waiting;
}

void TaskScheduler::finish(const std::shared_ptr<TaskState>& state, TaskStatus status) {
    if (ended(*state))
        return;
    // Set before anything else is stopped or resumed, so a nested call for the same task returns
    // at once.
    state->status = status;
    ++endedCount;
    if (state->host)
        --state->host->taskCount;
    // The child has this task among its waiters but skips it, because its status is no longer
    // Waiting.
    if (state->ownsAwaited && state->awaited) {
        auto child = state->awaited;
        Stop(child);
    }
    state->awaited.reset();
    state->predicate = nullptr;
    if (state->handle && !state->resuming) {
        state->handle.destroy();
        state->handle = {};
    }
    // Whoever waits on this task goes on in the same frame.
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    for (auto& w : waiters) {
        auto waiter = w.lock();
        // Entries can be stale: since signing up, the waiter may have been stopped or have moved
        // on to another wait.
        if (!waiter || waiter->status != TaskStatus::Waiting || waiter->wait != WaitKind::Task)
            continue;
        if (waiter->awaited != state)
            continue;
        // A parent whose own child was stopped is not resumed here; it is left to Step, where
        // waitOver counts an ended child as over.
        if (status == TaskStatus::Stopped && waiter->ownsAwaited)
            continue;
        resume(waiter);
    }
}

void TaskScheduler::Stop(const std::shared_ptr<TaskState>& state) {
    if (!state || ended(*state))
        return;
    finish(state, TaskStatus::Stopped);
}

void TaskScheduler::StopAllOf(const Component& host) {
    if (host.taskCount == 0)
        return;
    // Stopping can resume waiters that start new tasks. Those are added past this count and are
    // left running.
    const std::size_t count = tasks.size();
    for (std::size_t i = 0; i < count && i < tasks.size(); ++i) {
        if (tasks[i]->host == &host && !ended(*tasks[i])) {
            auto keep = tasks[i];
            Stop(keep);
        }
    }
}

void TaskScheduler::StopAll() {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // The copy keeps the state alive and the reference valid if a resumed waiter adds to the
        // list and moves its storage. The size is read again on each pass, so tasks started
        // meanwhile are stopped too.
        auto keep = tasks[i];
        Stop(keep);
    }
    compact();
}

bool TaskScheduler::waitOver(TaskState& t) const {
    if (t.suspendFrame >= engine.frameCount())
        return false;
    switch (t.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            // The elapsed time is compared, not an end time: a wait of 2 begun at 5 compares 1.5
            // with 2 when the clock shows 6.5.
            return TimeReached(engine.time() - t.waitStart, t.waitSeconds);
        case WaitKind::RealSeconds:
            return TimeReached(engine.unscaledTime() - t.waitStart, t.waitSeconds);
        case WaitKind::Until:
        case WaitKind::While:
            // An empty predicate keeps the task waiting until it is stopped.
            return static_cast<bool>(t.predicate) && t.predicate() == t.resumeWhen;
        case WaitKind::Task:
            return !t.awaited || ended(*t.awaited);
        case WaitKind::Waitable:
            return !t.operation || !t.operation->KeepWaiting();
    }
    return true;
}

void TaskScheduler::Step() {
    // Tasks started during this pass lie past the count; they have already had their first step.
    const std::size_t count = tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskState* t = tasks[i].get();
        if (t->status != TaskStatus::Waiting)
            continue;
        bool over;
        // Predicates and operations are outside code. A standard exception from one ends the task
        // that waits on it, and the loop goes on with the others.
        try {
            over = waitOver(*t);
        } catch (const std::exception& e) {
            Log::Error(std::string("Task wait condition threw: ") + e.what());
            auto keep = tasks[i];
            Stop(keep);
            continue;
        }
        if (!over)
            continue;
        // Resuming may add tasks and move the list's storage, so resume gets a copy, not a
        // reference into it.
        auto keep = tasks[i];
        resume(keep);
    }
    if (endedCount > 0)
        compact();
}

void TaskScheduler::compact() {
    // A task that has ended inside its own step stays listed, since resume has yet to destroy its
    // frame. The recount below makes a later Step try again.
    std::erase_if(tasks, [](const std::shared_ptr<TaskState>& t) { return ended(*t) && !t->resuming; });
    endedCount = 0;
    for (auto& t : tasks)
        if (ended(*t))
            ++endedCount;
}

}  // namespace engine
