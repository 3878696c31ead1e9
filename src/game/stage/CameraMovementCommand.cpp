/*
 * Turns a script row into calls on the camera manager. Played, it may first jump to a fixed origin
 * and then tween to the target; skipped, it goes straight to the target. The manager applies the
 * camera offset and stops earlier movements, so the command passes its script values unchanged.
 */
#include "game/stage/CameraMovementCommand.h"

#include "game/stage/CameraEffectManager.h"
#include "game/story/CommandRegistry.h"

void CameraMovementCommand::DelayableExecute(engine::Component&) {
    CameraEffectManager* camera = CameraEffectManager::Instance();
    if (!camera)
        return;
    // The jump must come before MoveCamera, whose tweens start from the camera's current place.
    // Without a duration MoveCamera places the camera at once, so a jump would be overwritten
    // immediately.
    if (duration > 0 && useFixedOriginPosition)
        camera->PlaceCamera(originPosition, originZoom);
    camera->MoveCamera(position, zoom, duration);
}

void CameraMovementCommand::Skip(engine::Component&) {
    // The origin is left out, as only the final view matters here.
    if (CameraEffectManager* camera = CameraEffectManager::Instance())
        camera->PlaceCamera(position, zoom);
}

REGISTER_COMMAND(CameraMovementCommand, "Moves and zooms the camera, over a duration or at once.",
                 Field("delay", &CameraMovementCommand::delay, "seconds after the row starts"),
                 Field("originPosition", &CameraMovementCommand::originPosition,
                       "where the move starts when `useFixedOriginPosition` is set"),
                 Field("originZoom", &CameraMovementCommand::originZoom,
                       "the zoom the move starts from when `useFixedOriginPosition` is set"),
                 Field("useFixedOriginPosition", &CameraMovementCommand::useFixedOriginPosition,
                       "jump to the origin first instead of moving from where the camera is"),
                 Field("position", &CameraMovementCommand::position, "where the camera goes, in world units"),
                 Field("zoom", &CameraMovementCommand::zoom, "0 is the base view, 0.5 twice as close"),
                 Field("duration", &CameraMovementCommand::duration,
                       "seconds the move takes; 0 for at once"));
