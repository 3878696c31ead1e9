#pragma once
// Tweens that move, scale and rotate a game object's transform, each targeting the object so that
// Kill(&object) and IsTweening(&object) find them and destroying the object drops them. They run on the
// object's own engine; punch and shake live on the runner itself.

#include "engine/GameObject.h"
#include "engine/Tween.h"

namespace engine {

// Moves the world position; the object may be reparented or its parent moved while it runs.
Tween& TweenMove(GameObject& object, Vec3 worldEnd, float duration);
Tween& TweenLocalMove(GameObject& object, Vec3 localEnd, float duration);
Tween& TweenLocalMoveX(GameObject& object, float localEndX, float duration);
Tween& TweenLocalMoveY(GameObject& object, float localEndY, float duration);
Tween& TweenScale(GameObject& object, Vec3 localEnd, float duration);
Tween& TweenScale(GameObject& object, float uniformEnd, float duration);
// Turns the local z angle to `degrees`, by the plain difference: no wrapping to the shorter way round.
Tween& TweenRotateZ(GameObject& object, float degrees, float duration);

}  // namespace engine
