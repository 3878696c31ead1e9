/*
 * Animates values and runs delayed calls, owned by a runner whose Step feeds them the frame's
 * scaled and unscaled time. A tween waits out its delay, captures its start in begin, gets eased
 * progress through apply on steps short of the end, and leaves through finish, which writes the
 * end state and calls OnComplete only when completing. Ended tweens are marked dead but stay in
 * the vector until the outermost BusyScope closes, so callbacks may add or kill tweens while a
 * loop is running. Handles reach their tween through a shared link that is cleared when the tween
 * ends or the runner is destroyed.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Log.h"

namespace engine {

// Shared between a tween and its handles, so that a handle can outlive the tween and the runner.
struct TweenLink {
    // Null once the tween has ended or its runner is gone; it does not own the tween.
    Tween* tween = nullptr;
    bool complete = false;
};

namespace {

// A fixed seed gives a new runner the same random sequence on each run. Shakes on one runner share
// that sequence, so the order in which they start and step affects their paths.
constexpr std::uint32_t kShakeSeed = 0x5eed7e11u;

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float snapValue(float v) {
    return std::round(v);
}
double snapValue(double v) {
    return std::round(v);
}
Vec2 snapValue(Vec2 v) {
    return {std::round(v.x), std::round(v.y)};
}
Vec3 snapValue(Vec3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}
Color snapValue(Color c) {
    return {std::round(c.r), std::round(c.g), std::round(c.b), std::round(c.a)};
}

// Being a plain function, this is preferred to the template below when both values are doubles.
double lerpValue(double a, double b, float t) {
    return a + (b - a) * t;
}
template <class T>
T lerpValue(const T& a, const T& b, float t) {
    return Lerp(a, b, t);
}

// Uniform in [0, 1), built from the raw generator so that shakes replay the same on every standard library.
float unitRandom(std::mt19937& random) {
    // Dropping 8 of the 32 bits leaves 24, which a float holds exactly. The largest result is
    // 16777215 / 16777216, so rounding can never produce 1.
    return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
}

// Rethrows the stored exception to learn its type; anything not derived from std::exception keeps
// the default text.
void logFailure(std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("A tween callback threw, which ends that tween: " + what);
}

template <TweenValue T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(const T&)> setter, T end)
        : getter(std::move(getter)), setter(std::move(setter)), end(end) {}

private:
    void begin() override {
        if (getter)
            start = getter();
    }
    void apply(float eased) override {
        T value = lerpValue(start, end, eased);
        if (Snapping())
            value = snapValue(value);
        if (setter)
            setter(value);
    }
    // Writes the stored end value instead of a blend at progress 1, so interpolation error does
    // not remain in the result.
    void applyEnd() override {
        if (setter)
            setter(end);
    }

    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T start{};
    T end;
};

// The callback sits in applyEnd, so it runs when the tween completes, including a kill that asks
// for completion, and is skipped by a kill that does not.
class CallTween final : public Tween {
public:
    explicit CallTween(std::function<void()> callback) : callback(std::move(callback)) {}

private:
    void apply(float) override {}
    void applyEnd() override {
        if (callback)
            callback();
    }

    std::function<void()> callback;
};

enum class TransformChannel { LocalPosition, LocalScale };

Vec3& channelOf(GameObject& object, TransformChannel channel) {
    return channel == TransformChannel::LocalScale ? object.transform.localScale
                                                   : object.transform.localPosition;
}

// Swings one transform channel around the value it had when the tween began. Completing restores
// that value; a kill without completion leaves the object wherever the swing had taken it.
class PunchTween final : public Tween {
public:
    PunchTween(GameObject& object, TransformChannel channel, Vec3 punch, int vibrato, float elasticity)
        : object(&object),
          channel(channel),
          punch(punch),
          vibrato(std::max(1, vibrato)),
          elasticity(std::clamp(elasticity, 0.0f, 1.0f)) {}

private:
    void begin() override {
        if (GameObject* o = object.Get())
            start = channelOf(*o, channel);
    }
    void apply(float eased) override {
        // Whole sine periods, so the swing is back at the start when the envelope reaches zero; the
        // half-periods past the start are scaled by the elasticity.
        float wave = std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(vibrato) * eased);
        // With vibrato 1 and elasticity 0.5, progress 0.25 gives a wave of 1 and an offset of 0.75
        // × punch. At 0.75 the wave is -1, halved to -0.5, and the offset is -0.125 × punch.
        // Elasticity 0 removes the swing past the start altogether.
        if (wave < 0)
            wave *= elasticity;
        Vec3 value = start + punch * (wave * (1 - eased));
        if (Snapping())
            value = snapValue(value);
        if (GameObject* o = object.Get())
            channelOf(*o, channel) = value;
    }
    void applyEnd() override {
        if (GameObject* o = object.Get())
            channelOf(*o, channel) = start;
    }

    engine::Handle<GameObject> object;
    TransformChannel channel;
    Vec3 punch;
    int vibrato;
    float elasticity;
    Vec3 start;
};

// Walks through `segments` waypoints spread evenly over the progress, gliding from one to the next; the
// first and last are the start itself. Waypoints are drawn as the progress reaches them, so a step
// never allocates.
class ShakeTween final : public Tween {
public:
    ShakeTween(GameObject& object, std::mt19937& random, float duration, Vec3 strength, int vibrato,
               float randomness, bool fadeOut)
        : object(&object),
          random(random),
          strength(strength),
          randomness(std::clamp(randomness, 0.0f, 180.0f)),
          fadeOut(fadeOut),
          segments(
              std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))))) {}

private:
    void begin() override {
        if (GameObject* o = object.Get())
            start = o->transform.localPosition;
        // Drawn when the shake begins, not when it is created, so a delayed shake takes its
        // numbers from the shared generator only after its delay.
        angleDegrees = unitRandom(random) * 360;
    }
    void apply(float eased) override {
        const float scaled = eased * static_cast<float>(segments);
        // The cap keeps progress 1 inside the last segment. With 4 segments, progress 0.625 scales
        // to 2.5: segment 2, halfway from waypoint 2 to waypoint 3.
        const int target = std::min(segments - 1, static_cast<int>(scaled));
        // A long frame may cross several segments at once. The waypoints in between are still
        // drawn in order, since the next angle builds on the previous one. The first pass moves
        // from -1 to 0, which makes `from` the start and `to` waypoint 1.
        while (segment < target) {
            ++segment;
            from = to;
            to = waypoint(segment + 1);
        }
        Vec3 offset = Lerp(from, to, scaled - static_cast<float>(segment));
        // Rounds the offset, not the position, so a start of 0.5 keeps its fraction: an offset of
        // 1.3 leads to 1.5.
        if (Snapping())
            offset = snapValue(offset);
        if (GameObject* o = object.Get())
            o->transform.localPosition = start + offset;
    }
    void applyEnd() override {
        if (GameObject* o = object.Get())
            o->transform.localPosition = start;
    }

    // Must be called with rising indices, as it advances the angle and the generator. Waypoint 1
    // uses the angle drawn in begin; later ones turn to the opposite side, give or take
    // `randomness` degrees. With fading and 4 segments, the amplitudes are 0.75, 0.5 and 0.25
    // before the return to zero.
    Vec3 waypoint(int index) {
        if (index >= segments)
            return {};
        if (index > 1)
            angleDegrees += 180 + (unitRandom(random) * 2 - 1) * randomness;
        const float amplitude = fadeOut ? 1 - static_cast<float>(index) / static_cast<float>(segments) : 1;
        const float radians = angleDegrees * std::numbers::pi_v<float> / 180;
        const float depth = unitRandom(random) * 2 - 1;
        return Vec3{std::cos(radians) * strength.x, std::sin(radians) * strength.y, depth * strength.z} *
               amplitude;
    }

    engine::Handle<GameObject> object;
    std::mt19937& random;
    Vec3 strength;
    float randomness;
    bool fadeOut;
    int segments;
    int segment = -1;
    Vec3 from, to;  // waypoints around the current segment; both the start before the first step
    float angleDegrees = 0;
    Vec3 start;
};

}  // namespace

// --- handle ------------------------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    return link && link->tween;
}

bool TweenHandle::IsComplete() const {
    return link && link->complete;
}

// Goes through the runner so that the kill happens inside a BusyScope. A second call does nothing,
// because ending the tween clears the link.
void TweenHandle::Kill(bool complete) {
    if (!IsActive())
        return;
    link->tween->runner->killOne(*link->tween, complete);
}

// --- tween settings ----------------------------------------------------------------------------------

Tween::~Tween() = default;

// The test is written so that NaN, like a negative delay, becomes 0.
Tween& Tween::SetDelay(float seconds) {
    delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetEase(Ease value) {
    ease = value;
    return *this;
}

Tween& Tween::SetUpdate(bool value) {
    ignoreTimeScale = value;
    return *this;
}

Tween& Tween::SetSnapping(bool snap) {
    snapping = snap;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(const void* key, std::weak_ptr<const void> alive) {
    targetKey = key;
    // A default-made pointer has no owner at all; an expired one still has one and must be watched.
    const std::weak_ptr<const void> none;
    watchesTarget = alive.owner_before(none) || none.owner_before(alive);
    targetAlive = std::move(alive);
    return *this;
}

// The link is made on first request, so a tween nobody holds costs no extra allocation. Asking
// again shares the same link, and one made after the tween has ended starts out inactive.
TweenHandle Tween::Handle() {
    if (!link)
        link = std::make_shared<TweenLink>(TweenLink{alive ? this : nullptr, false});
    return TweenHandle(link);
}

// --- runner ------------------------------------------------------------------------------------------

class TweenRunner::BusyScope {
public:
    // Scopes nest when a callback kills tweens during Step. Only the outermost one compacts, so
    // indices and Tween references held by outer loops stay valid.
    explicit BusyScope(TweenRunner& runner) : runner(runner) { ++runner.busy; }
    ~BusyScope() {
        if (--runner.busy == 0 && runner.deadCount > 0)
            runner.compact();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TweenRunner& runner;
};

TweenRunner::TweenRunner() : random(kShakeSeed) {}

TweenRunner::~TweenRunner() {
    // Handles may outlive the runner, so their links are cleared here; no completion callback
    // runs.
    for (auto& tween : tweens)
        if (tween->link)
            tween->link->tween = nullptr;
}

// The type_identity_t parameters take no part in deduction, so T comes from endValue alone and
// lambdas convert to the function types.
template <TweenValue T>
Tween& TweenRunner::To(std::function<std::type_identity_t<T>()> getter,
                       std::function<void(const std::type_identity_t<T>&)> setter, T endValue,
                       float duration) {
    Tween& tween = add(std::make_unique<ValueTween<T>>(std::move(getter), std::move(setter), endValue));
    tween.duration = duration;
    return tween;
}

// The template body is visible only in this file, so other files can use To just for the types
// instantiated here.
template Tween& TweenRunner::To<float>(std::function<float()>, std::function<void(const float&)>, float,
                                       float);
template Tween& TweenRunner::To<double>(std::function<double()>, std::function<void(const double&)>, double,
                                        float);
template Tween& TweenRunner::To<Vec2>(std::function<Vec2()>, std::function<void(const Vec2&)>, Vec2, float);
template Tween& TweenRunner::To<Vec3>(std::function<Vec3()>, std::function<void(const Vec3&)>, Vec3, float);
template Tween& TweenRunner::To<Color>(std::function<Color()>, std::function<void(const Color&)>, Color,
                                       float);

// No target is set, so the call can be cancelled through its handle or KillAll, and through Kill
// only if the caller adds a target.
Tween& TweenRunner::DelayedCall(float delaySeconds, std::function<void()> callback, bool ignoreTimeScale) {
    return add(std::make_unique<CallTween>(std::move(callback)))
        .SetDelay(delaySeconds)
        .SetUpdate(ignoreTimeScale);
}

Tween& TweenRunner::PunchScale(GameObject& target, Vec3 punch, float duration, int vibrato,
                               float elasticity) {
    Tween& tween =
        add(std::make_unique<PunchTween>(target, TransformChannel::LocalScale, punch, vibrato, elasticity));
    tween.duration = duration;
    return tween.SetTarget(&target);
}

Tween& TweenRunner::PunchPosition(GameObject& target, Vec3 punch, float duration, int vibrato,
                                  float elasticity) {
    Tween& tween = add(
        std::make_unique<PunchTween>(target, TransformChannel::LocalPosition, punch, vibrato, elasticity));
    tween.duration = duration;
    return tween.SetTarget(&target);
}

Tween& TweenRunner::ShakePosition(GameObject& target, float duration, Vec3 strength, int vibrato,
                                  float randomness, bool fadeOut, bool snapping) {
    Tween& tween =
        add(std::make_unique<ShakeTween>(target, random, duration, strength, vibrato, randomness, fadeOut));
    tween.duration = duration;
    return tween.SetTarget(&target).SetSnapping(snapping);
}

// Returns how many live tweens of the target were ended, whether or not they completed. Those
// whose target is gone are ended too, but neither completed nor counted.
int TweenRunner::Kill(const void* target, bool complete) {
    if (!target)
        return 0;
    BusyScope scope(*this);
    int killed = 0;
    // Completions may add tweens; those are not part of what was asked to die.
    const std::size_t count = tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens[i];
        if (!tween.alive || tween.targetKey != target)
            continue;
        // A tween whose owner is gone belongs to an earlier object at the same address.
        if (tween.targetGone()) {
            finish(tween, false);
            continue;
        }
        finish(tween, complete);
        ++killed;
    }
    return killed;
}

// Tweens still waiting out their delay count as well.
bool TweenRunner::IsTweening(const void* target) const {
    if (!target)
        return false;
    return std::any_of(tweens.begin(), tweens.end(), [target](const std::unique_ptr<Tween>& tween) {
        return tween->alive && tween->targetKey == target && !tween->targetGone();
    });
}

int TweenRunner::KillAll(bool complete) {
    BusyScope scope(*this);
    int killed = 0;
    const std::size_t count = tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens[i];
        if (!tween.alive)
            continue;
        const bool gone = tween.targetGone();
        // Completion would write to the target and run callbacks on its behalf, so a tween whose
        // target is gone is only dropped.
        finish(tween, complete && !gone);
        if (!gone)
            ++killed;
    }
    return killed;
}

void TweenRunner::Step(double scaledDelta, double unscaledDelta) {
    if (stepping) {
        Log::Error(
            "The tween runner was stepped from inside one of its own callbacks; the nested step is ignored");
        return;
    }
    BusyScope scope(*this);
    struct SteppingFlag {
        bool& flag;
        explicit SteppingFlag(bool& f) : flag(f) { flag = true; }
        ~SteppingFlag() { flag = false; }
    } steppingFlag(stepping);

    // Tweens added by callbacks during this pass lie beyond the count and get their first time on
    // the next step.
    const std::size_t count = tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The reference stays valid even if a callback grows the vector: tweens live on the heap.
        Tween& tween = *tweens[i];
        if (!tween.alive)
            continue;
        if (tween.targetGone()) {
            finish(tween, false);
            continue;
        }
        const double delta = tween.ignoreTimeScale ? unscaledDelta : scaledDelta;
        // A frame with no time on the tween's clock (game time while paused) leaves it exactly as it is.
        if (!(delta > 0))
            continue;
        try {
            stepOne(tween, delta);
        } catch (...) {
            logFailure(std::current_exception());
            // Ends the tween without completion, so a getter or setter that throws is not called
            // again next frame. Exceptions raised while completing are caught in finish instead.
            finish(tween, false);
        }
    }
}

void TweenRunner::stepOne(Tween& tween, double delta) {
    tween.elapsed += delta;
    if (!tween.started) {
        if (!TimeReached(tween.elapsed, tween.delay))
            return;
        tween.started = true;
        tween.begin();
        // The getter run by begin may have killed this very tween; going on would write a value
        // after its end.
        if (!tween.alive)
            return;
    }
    // The end is measured from the tween's creation, so that the delay's rounding does not add to the
    // duration's.
    const double active = tween.elapsed - tween.delay;
    // A duration of zero or less completes in the step that starts the tween, which also keeps the
    // division below away from zero.
    if (tween.duration <= 0 ||
        TimeReached(tween.elapsed, static_cast<double>(tween.delay) + static_cast<double>(tween.duration))) {
        finish(tween, true);
        return;
    }
    tween.apply(EaseValue(tween.ease, static_cast<float>(active / tween.duration)));
}

// The returned reference suits chaining settings right after creation. The tween is destroyed some
// time after it ends, so code that keeps hold of it needs a Handle.
Tween& TweenRunner::add(std::unique_ptr<Tween> tween) {
    tween->runner = this;
    Tween& added = *tween;
    tweens.push_back(std::move(tween));
    ++liveCount;
    return added;
}

void TweenRunner::killOne(Tween& tween, bool complete) {
    BusyScope scope(*this);
    finish(tween, complete);
}

// The single way for a tween to end. Callers hold a BusyScope, which keeps the tween's memory
// alive while its own callbacks run.
void TweenRunner::finish(Tween& tween, bool complete) {
    if (!tween.alive)
        return;
    // Marked dead first, so that a callback killing this tween's target does not end it twice.
    tween.alive = false;
    --liveCount;
    ++deadCount;
    // Updated before any callback, so code in OnComplete already sees its handle as inactive and
    // complete.
    if (tween.link) {
        tween.link->tween = nullptr;
        tween.link->complete = complete;
    }
    std::function<void()> callback;
    // Taken out of the tween even when not completing, so whatever the callback captured is
    // released on return and not held until compaction.
    callback.swap(tween.onComplete);
    if (!complete)
        return;
    try {
        // A tween completed during its delay has not captured its start yet. Punch and shake write
        // that start back at the end, so without begin they would move the object to a default
        // position or scale.
        if (!tween.started) {
            tween.started = true;
            tween.begin();
        }
        tween.applyEnd();
        if (callback)
            callback();
    } catch (...) {
        logFailure(std::current_exception());
    }
}

// Destroys the dead tweens, so it may run only when no loop over the vector is active; BusyScope
// sees to that.
void TweenRunner::compact() {
    std::erase_if(tweens, [](const std::unique_ptr<Tween>& tween) { return !tween->alive; });
    deadCount = 0;
}

TweenRunner& Tweens() {
    if (Engine* engine = Engine::Current())
        return engine->Tweens();
    // A runner nobody steps: tweens made with no engine stay put instead of crashing.
    static TweenRunner orphan;
    // Reached on each call without an engine, while the orphan runner is built only once.
    Log::Error("Tweens() was called with no engine running");
    return orphan;
}

}  // namespace engine
