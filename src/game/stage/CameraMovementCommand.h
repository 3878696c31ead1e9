#pragma once
// Moves and zooms the main camera from a script row: a tween from where it is (or from a fixed origin)
// when played, an instant placement at the target when fast-forwarded. A new movement stops the one
// that runs, wherever it has got to.

#include "engine/Math.h"
#include "game/story/Command.h"

class CameraMovementCommand : public DelayableCommand {
public:
    engine::Vec3 originPosition;
    float originZoom = 0;
    // Jump to the origin before moving; ignored by a movement without duration.
    bool useFixedOriginPosition = false;
    engine::Vec3 position;
    // 0 is the base view, 0.5 twice as close.
    float zoom = 0;
    float duration = 0;

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "CameraMovementCommand"; }
};
