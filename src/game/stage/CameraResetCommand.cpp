/*
 * Resets the camera either directly or from a task that waits first; both ways end in the same
 * static helper.
 */
#include "game/stage/CameraResetCommand.h"

#include "engine/Component.h"
#include "game/stage/CameraEffectManager.h"
#include "game/story/CommandRegistry.h"

void CameraResetCommand::Execute(engine::Component& host) {
    // Only a negative delay avoids the task; 0 still goes through it and so resets a frame later.
    if (delay < 0) {
        reset(duration);
        return;
    }
    (void)host.StartTask(doReset(delay, duration));
}

engine::Task CameraResetCommand::doReset(float delay, float duration) {
    co_await engine::Seconds(delay);
    reset(duration);
}

void CameraResetCommand::reset(float duration) {
    // Looked up after the wait, so a manager that has gone meanwhile is simply skipped.
    if (CameraEffectManager* camera = CameraEffectManager::Instance())
        camera->ResetCamera(duration);
}

REGISTER_COMMAND(CameraResetCommand, "Brings the camera back to its home position, keeping its zoom.",
                 Field("duration", &CameraResetCommand::duration, "seconds the move takes; 0 for at once"),
                 Field("delay", &CameraResetCommand::delay,
                       "seconds after the row starts; below 0 at once, 0 on the next frame"));
