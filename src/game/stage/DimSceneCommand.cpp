#include "game/stage/DimSceneCommand.h"

#include "engine/Component.h"
#include "game/stage/CameraEffectManager.h"
#include "game/story/CommandRegistry.h"

void DimSceneCommand::Execute(engine::Component& host) {
    if (delay < 0) {
        dim(amount, color, duration);
        return;
    }
    (void)host.StartTask(doDim(delay, amount, color, duration));
}

engine::Task DimSceneCommand::doDim(float delay, float amount, engine::Color color, float duration) {
    co_await engine::Seconds(delay);
    dim(amount, color, duration);
}

void DimSceneCommand::dim(float amount, engine::Color color, float duration) {
    if (CameraEffectManager* camera = CameraEffectManager::Instance())
        camera->DimScreen(amount, color, duration);
}

REGISTER_COMMAND(DimSceneCommand, Field("duration", &DimSceneCommand::duration),
                 Field("amount", &DimSceneCommand::amount), Field("delay", &DimSceneCommand::delay),
                 Field("color", &DimSceneCommand::color));
