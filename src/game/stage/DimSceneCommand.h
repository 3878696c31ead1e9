#pragma once
// Dims or clears the screen from a script row through the camera manager's overlay. It handles its own
// delay: a negative one dims at once, 0 on the next frame, more after that many seconds, from a task on
// the host. Fast-forwarding does nothing.

#include "engine/Math.h"
#include "engine/Task.h"
#include "game/story/Command.h"

class DimSceneCommand : public Command {
public:
    float duration = 0.8f;
    // The overlay's opacity to fade to, 0 to 1; negative reads as 0.
    float amount = 0;
    float delay = 0;
    engine::Color color = engine::Color::Black();

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "DimSceneCommand"; }

private:
    // Takes the values, not the command, so a wait never reads a script that has gone meanwhile.
    static void dim(float amount, engine::Color color, float duration);
    static engine::Task doDim(float delay, float amount, engine::Color color, float duration);
};
