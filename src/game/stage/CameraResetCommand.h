#pragma once
// Brings the camera back to its home position from a script row, keeping its zoom. It handles its own
// delay: a negative one resets at once, 0 on the next frame, more after that many seconds, from a task
// on the host. Fast-forwarding does nothing.

#include "engine/Task.h"
#include "game/story/Command.h"

class CameraResetCommand : public Command {
public:
    float duration = 0;
    float delay = 0;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "CameraResetCommand"; }

private:
    // Takes the values, not the command, so a wait never reads a script that has gone meanwhile.
    static void reset(float duration);
    static engine::Task doReset(float delay, float duration);
};
