/*
 * Builds tweens on the runner of the object's own engine from small getter and setter pairs over
 * its transform. The getter is read when the tween begins, after any delay, so the motion starts
 * from wherever the object is by then.
 */
#include "engine/TransformTweens.h"

#include "engine/Engine.h"
#include "engine/Handle.h"

namespace engine {

namespace {

// The accessors go through a handle, so that a tween retargeted by the caller still never touches a
// destroyed object.
template <TweenValue T, class Read, class Write>
Tween& tweenObject(GameObject& object, T end, float duration, Read read, Write write) {
    Handle<GameObject> handle(&object);
    return object.engine()
        .Tweens()
        .To<T>(
            [handle, read]() -> T {
                GameObject* o = handle.Get();
                // The default value only satisfies the return type: with the object gone, the
                // setter below writes nothing.
                return o ? read(*o) : T{};
            },
            [handle, write](const T& value) {
                if (GameObject* o = handle.Get())
                    write(*o, value);
            },
            end, duration)
        .SetTarget(&object);
}

}  // namespace

Tween& TweenMove(GameObject& object, Vec3 worldEnd, float duration) {
    return tweenObject(
        object, worldEnd, duration, [](GameObject& o) { return o.WorldPosition(); },
        [](GameObject& o, Vec3 v) { o.SetWorldPosition(v); });
}

Tween& TweenLocalMove(GameObject& object, Vec3 localEnd, float duration) {
    return tweenObject(
        object, localEnd, duration, [](GameObject& o) { return o.transform.localPosition; },
        [](GameObject& o, Vec3 v) { o.transform.localPosition = v; });
}

// Writes x alone, so a tween of y can run on the same object without either undoing the other.
Tween& TweenLocalMoveX(GameObject& object, float localEndX, float duration) {
    return tweenObject(
        object, localEndX, duration, [](GameObject& o) { return o.transform.localPosition.x; },
        [](GameObject& o, float v) { o.transform.localPosition.x = v; });
}

Tween& TweenLocalMoveY(GameObject& object, float localEndY, float duration) {
    return tweenObject(
        object, localEndY, duration, [](GameObject& o) { return o.transform.localPosition.y; },
        [](GameObject& o, float v) { o.transform.localPosition.y = v; });
}

Tween& TweenScale(GameObject& object, Vec3 localEnd, float duration) {
    return tweenObject(
        object, localEnd, duration, [](GameObject& o) { return o.transform.localScale; },
        [](GameObject& o, Vec3 v) { o.transform.localScale = v; });
}

// The start is still read per axis: from (1, 2, 1) to 3, x travels 2 while y travels 1.
Tween& TweenScale(GameObject& object, float uniformEnd, float duration) {
    return TweenScale(object, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

// From 350 to 10 the angle falls by 340 through 180; it does not rise by 20.
Tween& TweenRotateZ(GameObject& object, float degrees, float duration) {
    return tweenObject(
        object, degrees, duration, [](GameObject& o) { return o.transform.localEulerAngles.z; },
        [](GameObject& o, float v) { o.transform.localEulerAngles.z = v; });
}

}  // namespace engine
