#include "game/stage/CameraMovementCommand.h"

#include "game/stage/CameraEffectManager.h"
#include "game/story/CommandRegistry.h"

void CameraMovementCommand::DelayableExecute(engine::Component&) {
    CameraEffectManager* camera = CameraEffectManager::Instance();
    if (!camera)
        return;
    if (duration > 0 && useFixedOriginPosition)
        camera->PlaceCamera(originPosition, originZoom);
    camera->MoveCamera(position, zoom, duration);
}

void CameraMovementCommand::Skip(engine::Component&) {
    if (CameraEffectManager* camera = CameraEffectManager::Instance())
        camera->PlaceCamera(position, zoom);
}

REGISTER_COMMAND(CameraMovementCommand, Field("delay", &CameraMovementCommand::delay),
                 Field("originPosition", &CameraMovementCommand::originPosition),
                 Field("originZoom", &CameraMovementCommand::originZoom),
                 Field("useFixedOriginPosition", &CameraMovementCommand::useFixedOriginPosition),
                 Field("position", &CameraMovementCommand::position),
                 Field("zoom", &CameraMovementCommand::zoom),
                 Field("duration", &CameraMovementCommand::duration));
