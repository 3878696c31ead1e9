#pragma once
// The slow breathing sway of the camera rig: while enabled it sets its object's world position to a base
// position plus sin(t) × amount, t counting game seconds from when it was enabled. When something else
// moves the object (a camera command, the end of a tween, an animation), the sway carries on from where
// the object then is: the base moves so that the swing continues without a jump. Disabling it leaves
// the object where it is.

#include "engine/Component.h"
#include "engine/Math.h"

class CameraBreathShake : public engine::Component {
public:
    // The sway's reach along each axis; the default rises and sinks one unit over 2π seconds.
    engine::Vec3 amount{0, 1, 0};

    double Timer() const { return timer; }
    engine::Vec3 BasePosition() const { return basePosition; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    engine::Vec3 basePosition;
    engine::Vec3 lastPosition;
    // The swing the sway added last frame, sin(t) of that frame; 0 when it has just been enabled.
    float lastSwing = 0;
    double timer = 0;
};
