#include "game/stage/CameraResetCommand.h"

#include "engine/Component.h"
#include "game/stage/CameraEffectManager.h"
#include "game/story/CommandRegistry.h"

void CameraResetCommand::Execute(engine::Component& host) {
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
    if (CameraEffectManager* camera = CameraEffectManager::Instance())
        camera->ResetCamera(duration);
}

REGISTER_COMMAND(CameraResetCommand, Field("duration", &CameraResetCommand::duration),
                 Field("delay", &CameraResetCommand::delay));
