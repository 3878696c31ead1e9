#pragma once
// Tasks: C++20 coroutines bound to a host component and resumed by the frame loop while their current
// wait allows. A task runs its first step inside the call that starts it; every wait lets at least one
// frame pass. Stopping a task, or disabling or destroying its host, ends it without running the rest of
// its body. An exception escaping a task is logged as an error and ends that task only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Engine;
struct TaskState;
class TaskScheduler;

// Anything a task can wait on that decides for itself when it is done (server operations, downloads).
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool KeepWaiting() = 0;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, Until, While, Task, Waitable };

struct WaitNextFrame {};
struct WaitSeconds {
    double seconds;
    bool real;
};
struct WaitPredicate {
    std::function<bool()> predicate;
    bool resumeWhen;  // Until: resume when the predicate is true; While: when it is false
};
struct WaitOn {
    Waitable* operation;
};

inline WaitNextFrame NextFrame() {
    return {};
}
// Game time: it stands still while the time scale is 0.
inline WaitSeconds Seconds(double s) {
    return {s, false};
}
// Unscaled time: it runs on whatever the time scale is.
inline WaitSeconds RealSeconds(double s) {
    return {s, true};
}
inline WaitPredicate Until(std::function<bool()> p) {
    return {std::move(p), true};
}
inline WaitPredicate While(std::function<bool()> p) {
    return {std::move(p), false};
}
inline WaitOn Operation(Waitable& op) {
    return {&op};
}

enum class TaskStatus : std::uint8_t { Created, Running, Waiting, Done, Stopped };

template <class T>
inline constexpr bool isWaitablePointer = false;
template <class T>
inline constexpr bool isWaitablePointer<std::shared_ptr<T>> = std::is_base_of_v<Waitable, T>;

struct TaskPromise;

class [[nodiscard]] Task {
public:
    using promise_type = TaskPromise;
    using Handle = std::coroutine_handle<TaskPromise>;

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    Handle Release() { return std::exchange(handle, {}); }

    // Awaiting a task that has not been started starts it on the awaiting task's host and waits for it.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    void reset() {
        if (handle)
            handle.destroy();
        handle = {};
    }
    Handle handle;
};

// A reference to a started task; empty once the task is gone. Awaiting it waits until it ends.
class TaskRef {
public:
    TaskRef() = default;
    explicit TaskRef(std::weak_ptr<TaskState> s) : state(std::move(s)) {}

    bool IsRunning() const;  // started and neither done nor stopped
    bool IsDone() const { return !IsRunning(); }
    TaskStatus Status() const;
    void Stop() const;
    bool hostIs(const Component* host) const;
    bool operator==(const TaskRef& o) const {
        return !state.owner_before(o.state) && !o.state.owner_before(state);
    }

    struct Awaiter;
    Awaiter operator co_await() const;

private:
    friend class TaskScheduler;
    std::weak_ptr<TaskState> state;
};

struct TaskState : std::enable_shared_from_this<TaskState> {
    Task::Handle handle;
    Component* host = nullptr;
    TaskScheduler* scheduler = nullptr;
    TaskStatus status = TaskStatus::Created;
    bool resuming = false;
    WaitKind wait = WaitKind::None;
    bool resumeWhen = true;
    std::int64_t suspendFrame = 0;
    double waitStart = 0;  // the clock reading when a Seconds wait began, and its length
    double waitSeconds = 0;
    std::function<bool()> predicate;
    Waitable* operation = nullptr;
    std::shared_ptr<TaskState> awaited;
    bool ownsAwaited = false;  // a nested task that ends with the one awaiting it
    std::vector<std::weak_ptr<TaskState>> waiters;
};

struct TaskPromise {
    TaskState* state = nullptr;
    std::exception_ptr error;

    Task get_return_object() { return Task(Task::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Every wait records itself in the task's state; the scheduler decides when to resume.
    struct WaitAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Task::Handle) const noexcept {}
        void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(WaitNextFrame);
    WaitAwaiter await_transform(WaitSeconds w);
    WaitAwaiter await_transform(WaitPredicate w);
    WaitAwaiter await_transform(WaitOn w);
    WaitAwaiter await_transform(Waitable& op) { return await_transform(WaitOn{&op}); }
    template <class T>
    requires std::is_base_of_v<Waitable, T> WaitAwaiter await_transform(const std::shared_ptr<T>& op) {
        return await_transform(WaitOn{op.get()});
    }
    // Not for waitables, nor for shared pointers to them, which would otherwise bind here as a better match.
    template <class T>
    requires(!std::is_base_of_v<Waitable, std::remove_cvref_t<T>> &&
             !isWaitablePointer<std::remove_cvref_t<T>>) decltype(auto) await_transform(T&& awaitable) {
        return std::forward<T>(awaitable);
    }
};

struct Task::Awaiter {
    Task child;
    std::shared_ptr<TaskState> started;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle parent);
    void await_resume() const noexcept {}
};

struct TaskRef::Awaiter {
    std::shared_ptr<TaskState> target;
    bool await_ready() const noexcept;
    bool await_suspend(Task::Handle parent);
    void await_resume() const noexcept {}
};

// Owns every running task of an engine and resumes them once per frame.
class TaskScheduler {
public:
    explicit TaskScheduler(Engine& engine) : engine(engine) {}
    ~TaskScheduler();

    TaskRef Start(Component& host, Task task);
    std::shared_ptr<TaskState> StartShared(Component& host, Task task);
    void Stop(const std::shared_ptr<TaskState>& state);
    void StopAllOf(const Component& host);
    void StopAll();

    // Resumes every task whose wait is over; tasks started during this pass wait for the next frame.
    void Step();
    std::size_t Count() const { return tasks.size(); }

private:
    friend struct Task::Awaiter;
    friend struct TaskRef::Awaiter;
    friend struct TaskPromise;

    bool waitOver(TaskState& t) const;
    void resume(const std::shared_ptr<TaskState>& state);
    void finish(const std::shared_ptr<TaskState>& state, TaskStatus status);
    void compact();

    Engine& engine;
    std::vector<std::shared_ptr<TaskState>> tasks;
    std::size_t endedCount = 0;
};

}  // namespace engine
