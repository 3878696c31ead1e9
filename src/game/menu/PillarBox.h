#pragma once
// Fits the camera on its object to a 16:9 picture on any screen: bars above and below on taller
// screens, left and right on wider ones. It sets the viewport when it first starts, and again whenever
// the screen changes size (a desktop window being resized); the camera then works in screen pixels.

#include "engine/Component.h"
#include "engine/Math.h"

class PillarBox : public engine::Component {
public:
    // The width-over-height the picture is made for, as the game has always rounded it.
    static constexpr float TargetAspect = 1.777f;

    // The viewport that fits that aspect into a screen of the given size in pixels.
    static engine::Rect ViewportFor(engine::Vec2 screenSize);
    // Sets the camera's screen size and viewport for the screen as it is now.
    void Apply();

protected:
    void Start() override;
    void Update() override;

private:
    engine::Vec2 appliedSize;
};
