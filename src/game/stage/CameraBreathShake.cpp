#include "game/stage/CameraBreathShake.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

void CameraBreathShake::OnEnable() {
    // The swing starts from wherever the rig is now.
    timer = 0;
    lastSwing = 0;
    basePosition = gameObject()->WorldPosition();
    lastPosition = basePosition;
}

void CameraBreathShake::Update() {
    timer += engine().deltaTime();
    engine::GameObject* rig = gameObject();
    const engine::Vec3 now = rig->WorldPosition();
    // A position the sway did not set means something else moved the rig since the last frame. Taking
    // that position as the base would add the whole current swing to it at once (a jump of up to the
    // amount when a tween ends); instead the swing goes on from there.
    if (now != lastPosition)
        basePosition = now - amount * lastSwing;
    const float s = static_cast<float>(std::sin(timer));
    lastSwing = s;
    rig->SetWorldPosition(basePosition + amount * s);
    // Read back rather than kept as computed, so that the round trip through the parents cannot
    // look like an outside move next frame.
    lastPosition = rig->WorldPosition();
}
