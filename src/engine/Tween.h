#pragma once
// The tween runner: value tweens over time with delay, easing, scaled or unscaled time, snapping and a
// completion callback, plus punch and shake tweens on transforms and delayed calls. The frame loop steps
// it once per frame; it does not sequence tweens into timelines, loop or yoyo them.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class TweenRunner;
struct TweenLink;

// The value types a tween can move.
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, Vec2> ||
    std::same_as<T, Vec3> || std::same_as<T, Color>;

// A weak handle to a tween: inactive once the tween has ended, been killed or lost its target.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;
    // Ends the tween; with `complete` it jumps to its end value and runs its completion first.
    void Kill(bool complete = false);
    // Whether the tween reached its end, by running out or by Kill(true).
    bool IsComplete() const;

private:
    friend class Tween;
    explicit TweenHandle(std::shared_ptr<TweenLink> link) : link(std::move(link)) {}
    std::shared_ptr<TweenLink> link;
};

// One running tween. The runner owns it; the reference that To and the other makers return is meant for
// chaining settings right away, not for keeping: hold a TweenHandle instead.
class Tween {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease value);
    // true: the tween (and its delay) runs on unscaled time, so it moves while the game is paused.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Rounds every component to a whole number while moving; the end value is still applied exactly.
    Tween& SetSnapping(bool snap);
    Tween& OnComplete(std::function<void()> callback);
    // `key` is what Kill(target) and IsTweening(target) match. With `alive`, the tween is dropped
    // silently (no completion) on the first step after that owner is gone.
    Tween& SetTarget(const void* key, std::weak_ptr<const void> alive = {});
    template <class O>
    requires requires(O* o) { o->WeakSelf(); }
    Tween& SetTarget(O* object) {
        return SetTarget(static_cast<const void*>(object),
                         object ? object->WeakSelf() : std::weak_ptr<const void>{});
    }
    TweenHandle Handle();

protected:
    Tween() = default;
    bool Snapping() const { return snapping; }

private:
    friend class TweenRunner;
    friend class TweenHandle;

    // Reads the start state; runs once, on the first step after the delay.
    virtual void begin() {}
    // Applies eased progress strictly between the start and the end.
    virtual void apply(float eased) = 0;
    // Applies the exact end state.
    virtual void applyEnd() = 0;

    bool targetGone() const { return watchesTarget && targetAlive.expired(); }

    TweenRunner* runner = nullptr;
    std::shared_ptr<TweenLink> link;  // made only when someone asks for a handle
    std::function<void()> onComplete;
    std::weak_ptr<const void> targetAlive;
    const void* targetKey = nullptr;
    double elapsed = 0;  // seconds in the tween's own time kind, delay included
    float delay = 0;
    float duration = 0;
    Ease ease = Ease::OutQuad;
    bool ignoreTimeScale = false;
    bool snapping = false;
    bool watchesTarget = false;
    bool started = false;
    bool alive = true;
};

class TweenRunner {
public:
    TweenRunner();
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Tweens from the getter's value at start to `endValue`. T is deduced from `endValue` alone, so
    // plain lambdas work for the getter and setter.
    template <TweenValue T>
    Tween& To(std::function<std::type_identity_t<T>()> getter,
              std::function<void(const std::type_identity_t<T>&)> setter, T endValue, float duration);
    // Runs `callback` on the first step at which `delaySeconds` have passed. Elapsed time a hair short of
    // a delay or duration (1e-9 s, plus the float rounding of the setting) counts as reached, so that
    // summed fixed steps land on the expected frame: 0.5 s at 60 fps runs on frame 30.
    Tween& DelayedCall(float delaySeconds, std::function<void()> callback, bool ignoreTimeScale = false);
    // Swings the local scale (or position) toward start + punch and back, `vibrato` times over the
    // duration with a decaying amplitude. Elasticity 0..1 sets how far it swings past the start on the
    // way back. Ends exactly at the start. Like every tween it eases its progress (OutQuad by default,
    // which crowds the swings toward the start; Linear spaces them evenly).
    Tween& PunchScale(GameObject& target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    Tween& PunchPosition(GameObject& target, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1);
    // Moves the local position through random offsets of at most `strength` per axis, about `vibrato`
    // per second, each heading roughly opposite the last give or take `randomness` degrees. Ends
    // exactly at the start.
    Tween& ShakePosition(GameObject& target, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true, bool snapping = false);

    // Kills every tween with that target (none for nullptr); returns how many. complete=true jumps each
    // to its end value and runs its completion. Tweens whose target is already gone are only dropped:
    // they are neither completed nor counted, here and in KillAll.
    int Kill(const void* target, bool complete = false);
    bool IsTweening(const void* target) const;
    int KillAll(bool complete = false);

    // Advances every tween that was running when the call began; tweens added meanwhile start next step.
    // A tween whose clock did not move (game time at time scale 0) is left exactly as it is.
    void Step(double scaledDelta, double unscaledDelta);
    // Running tweens, delayed ones included.
    std::size_t ActiveCount() const { return liveCount; }

private:
    friend class TweenHandle;
    class BusyScope;

    Tween& add(std::unique_ptr<Tween> tween);
    void killOne(Tween& tween, bool complete);
    // Ends a tween once; with `complete` it applies the end state and runs the completion.
    void finish(Tween& tween, bool complete);
    void stepOne(Tween& tween, double delta);
    void compact();

    std::vector<std::unique_ptr<Tween>> tweens;
    std::size_t liveCount = 0;
    std::size_t deadCount = 0;
    int busy = 0;  // nesting of Step and Kill calls; dead tweens are removed only at the outermost
    bool stepping = false;
    std::mt19937 random;  // fixed seed: shakes replay identically from run to run
};

// The current engine's tween runner.
TweenRunner& Tweens();

}  // namespace engine
