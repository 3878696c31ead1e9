#include "engine/stage/CameraTweens.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

namespace engine {

Tween& TweenOrthoSize(Camera& camera, float end, float duration) {
    // Through a handle, so that a tween retargeted by the caller still never touches a destroyed camera.
    Handle<Camera> handle(&camera);
    return camera.engine()
        .Tweens()
        .To<float>(
            [handle] {
                Camera* c = handle.Get();
                return c ? c->orthographicSize : 0.0f;
            },
            [handle](const float& value) {
                if (Camera* c = handle.Get())
                    c->orthographicSize = value;
            },
            end, duration)
        .SetTarget(&camera);
}

Tween& ShakeCamera(Camera& camera, float duration, float strength, int vibrato, float randomness) {
    return camera.engine().Tweens().ShakePosition(*camera.gameObject(), duration, {strength, strength, 0},
                                                  vibrato, randomness, true);
}

}  // namespace engine
