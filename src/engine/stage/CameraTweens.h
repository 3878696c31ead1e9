#pragma once
// Tweens for a camera. The orthographic size tween targets the Camera component, so Kill(&camera) stops
// a zoom and Kill(camera.gameObject()) stops moves and shakes; moving a camera uses TweenMove and
// TweenLocalMove on its object, like any other object.

#include "engine/Tween.h"
#include "engine/stage/Camera.h"

namespace engine {

Tween& TweenOrthoSize(Camera& camera, float end, float duration);

// Shakes the camera object's local position in x and y only (z stays, so the camera keeps its distance
// from the stage), fading out, and ends exactly where it started.
Tween& ShakeCamera(Camera& camera, float duration, float strength, int vibrato = 10, float randomness = 90);

}  // namespace engine
