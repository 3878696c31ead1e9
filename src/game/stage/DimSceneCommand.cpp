/*
 * Hands an overlay fade to the camera manager, either straight from Execute or from a task that
 * waits first. Both paths end in dim, which does nothing when there is no manager.
 */
#include "game/stage/DimSceneCommand.h"

#include "engine/Component.h"
#include "game/stage/CameraEffectManager.h"
#include "game/story/CommandRegistry.h"

void DimSceneCommand::Execute(engine::Component& host) {
    // A delay of -1 dims within this call, while 0 and 0.5 both go through the task.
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
    // Looked up when the fade starts, not when the row runs, so a manager that came or went during
    // the wait is handled.
    if (CameraEffectManager* camera = CameraEffectManager::Instance())
        camera->DimScreen(amount, color, duration);
}

REGISTER_COMMAND(DimSceneCommand, "Fades the screen's overlay to a colour and opacity, or clears it.",
                 Field("duration", &DimSceneCommand::duration, "seconds the fade takes"),
                 Field("amount", &DimSceneCommand::amount, "the overlay's opacity to fade to, 0 to 1"),
                 Field("delay", &DimSceneCommand::delay,
                       "seconds after the row starts; below 0 at once, 0 on the next frame"),
                 Field("color", &DimSceneCommand::color, "the overlay's colour"));
