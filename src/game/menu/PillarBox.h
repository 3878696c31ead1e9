#pragma once
// Fits the camera on its object to a 16:9 picture on any screen: bars above and below on taller
// screens, left and right on wider ones. It sets the viewport when it first starts; the platform calls
// Apply again when the window changes size.

#include "engine/Component.h"
#include "engine/Math.h"

class PillarBox : public engine::Component {
public:
    // The width-over-height the picture is made for, as the game has always rounded it.
    static constexpr float TargetAspect = 1.777f;

    // The viewport that fits that aspect into a screen of the given size in pixels.
    static engine::Rect ViewportFor(engine::Vec2 screenSize);
    // Sets the camera's viewport for its current screen size.
    void Apply();

protected:
    void Start() override;
};
