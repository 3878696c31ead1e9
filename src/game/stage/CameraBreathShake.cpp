#include "game/stage/CameraBreathShake.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

void CameraBreathShake::OnEnable() {
    timer = 0;
}

void CameraBreathShake::Update() {
    timer += engine().deltaTime();
    engine::GameObject* rig = gameObject();
    const engine::Vec3 now = rig->WorldPosition();
    // A position the sway did not set means something else moved the rig since the last frame.
    if (now != lastPosition)
        basePosition = now;
    const float s = static_cast<float>(std::sin(timer));
    rig->SetWorldPosition(basePosition + amount * s);
    // Read back rather than kept as computed, so that the round trip through the parents cannot
    // look like an outside move next frame.
    lastPosition = rig->WorldPosition();
}
