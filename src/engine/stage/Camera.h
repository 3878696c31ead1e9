#pragma once
// An orthographic 2D camera: it looks along +z from its object's world position, sees a view
// 2 × orthographicSize world units high (the width follows the aspect of its viewport on the screen), and
// maps between world points and screen pixels. It renders nothing itself; the desktop player reads it.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
public:
    static constexpr float DefaultOrthographicSize = 5.4f;
    static constexpr Vec2 DefaultScreenSize{1920, 1080};
    // Conversions use at least this size, so a zoom driven to 0 or below never divides by zero.
    static constexpr float MinimumOrthographicSize = 0.001f;

    // Half the view height in world units.
    float orthographicSize = DefaultOrthographicSize;
    // The part of the screen drawn into, in 0..1 of the screen with a lower-left origin.
    Rect viewport{0, 0, 1, 1};
    Color backgroundColor = Color::Black();
    // Main() picks the first live camera with this set.
    bool isMain = false;

    // The window size in pixels that the conversions and the aspect refer to.
    void SetScreenSize(Vec2 pixels) { screenSize = pixels; }
    Vec2 ScreenSize() const { return screenSize; }
    // Width over height of the viewport in pixels; 1 when the viewport has no size.
    float Aspect() const;
    // The viewport in screen pixels.
    Rect PixelRect() const;
    // The world rectangle the camera sees (rotation aside).
    Rect WorldViewRect() const;

    // Screen positions are pixels with the origin at the lower-left corner and y up, as the input
    // dispatcher reports them. Points outside the viewport map beyond its edges. The camera's z rotation
    // is honoured; scale is not, as for any camera.
    Vec2 WorldToScreen(Vec3 world) const;
    // The world point under a screen position, on the plane z = worldZ.
    Vec3 ScreenToWorld(Vec2 screen, float worldZ = 0) const;

    // The first enabled camera marked main on an active object of the current engine, or nullptr.
    static Camera* Main();

private:
    float halfHeight() const;

    Vec2 screenSize = DefaultScreenSize;
};

}  // namespace engine
