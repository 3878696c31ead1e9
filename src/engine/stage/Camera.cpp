/*
 * Maps between world points and screen pixels for an orthographic view. Both directions build on
 * the same pieces, the clamped half height, the viewport in pixels and its aspect, so they stay
 * inverse to each other as long as they change together. Main finds the camera in use by searching
 * the current engine.
 */
#include "engine/stage/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// A positive angle turns counter-clockwise with y up: (1, 0) by 90 degrees becomes (0, 1).
Vec2 rotate(Vec2 v, float degrees) {
    if (degrees == 0)
        return v;
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

float Camera::halfHeight() const {
    return std::max(orthographicSize, MinimumOrthographicSize);
}

Rect Camera::PixelRect() const {
    return {viewport.x * screenSize.x, viewport.y * screenSize.y, viewport.width * screenSize.x,
            viewport.height * screenSize.y};
}

float Camera::Aspect() const {
    Rect pixels = PixelRect();
    if (pixels.width <= 0 || pixels.height <= 0)
        return 1;
    return pixels.width / pixels.height;
}

Rect Camera::WorldViewRect() const {
    Vec3 p = gameObject()->WorldPosition();
    float h = halfHeight(), w = h * Aspect();
    return {p.x - w, p.y - h, 2 * w, 2 * h};
}

// Undoes the camera's rotation, then scales the view to 0..1 and on to pixels. With the default
// size and screen the half width is 9.6, so from an unrotated camera at the origin (4.8, 0) gives
// 0.75 across, pixel (1440, 540).
Vec2 Camera::WorldToScreen(Vec3 world) const {
    Vec3 eye = gameObject()->WorldPosition();
    Vec2 local = rotate({world.x - eye.x, world.y - eye.y}, -gameObject()->worldRotationZ());
    Rect pixels = PixelRect();
    float h = halfHeight(), w = h * Aspect();
    return {pixels.x + (local.x / (2 * w) + 0.5f) * pixels.width,
            pixels.y + (local.y / (2 * h) + 0.5f) * pixels.height};
}

Vec3 Camera::ScreenToWorld(Vec2 screen, float worldZ) const {
    Vec3 eye = gameObject()->WorldPosition();
    Rect pixels = PixelRect();
    // A viewport without size cannot be divided by, so every screen position then maps to the
    // camera's own x and y.
    if (pixels.width <= 0 || pixels.height <= 0)
        return {eye.x, eye.y, worldZ};
    float h = halfHeight(), w = h * Aspect();
    Vec2 local{((screen.x - pixels.x) / pixels.width - 0.5f) * 2 * w,
               ((screen.y - pixels.y) / pixels.height - 0.5f) * 2 * h};
    Vec2 offset = rotate(local, gameObject()->worldRotationZ());
    return {eye.x + offset.x, eye.y + offset.y, worldZ};
}

Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    for (Camera* camera : engine->FindObjectsOfType<Camera>())
        if (camera->isMain && camera->IsActiveAndEnabled())
            return camera;
    return nullptr;
}

}  // namespace engine
