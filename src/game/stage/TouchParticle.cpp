/*
 * Listens for presses anywhere while enabled and turns a primary press from canvas units into
 * screen and then world coordinates, where it moves its object and emits. Awake takes the emitter
 * and keeps the object across scene loads.
 */
#include "game/stage/TouchParticle.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/InputDispatcher.h"
#include "engine/stage/Camera.h"
#include "engine/ui/Canvas.h"

void TouchParticle::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    emitter = gameObject()->GetComponent<engine::ParticleEmitter>();
}

void TouchParticle::OnEnable() {
    // The callback captures this, so OnDisable has to remove it by the stored id before the
    // component can go away.
    pressListener = engine().Input().onPointerDownAnywhere.Add(
        [this](const engine::PointerEvent& event) { onPress(event); });
}

void TouchParticle::OnDisable() {
    engine().Input().onPointerDownAnywhere.Remove(pressListener);
    pressListener = 0;
}

void TouchParticle::onPress(const engine::PointerEvent& event) {
    if (event.pointerId != PrimaryPointer)
        return;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        return;
    // The press comes in the units of the canvas it landed on; a press beside every element comes in
    // those of a default canvas.
    engine::Vec2 reference = engine::Canvas::DefaultReferenceResolution;
    if (event.target)
        if (const auto* canvas = event.target->GetComponentInParent<engine::Canvas>())
            reference = canvas->referenceResolution;
    engine::InputDispatcher& input = engine().Input();
    const engine::Vec2 screen =
        engine::Canvas::MapCanvasToScreen(event.position, input.screenSize, reference);
    gameObject()->SetWorldPosition(camera->ScreenToWorld(screen, 0));
    // Emission follows the move, so the burst starts from the pressed point and not the previous
    // one.
    if (engine::ParticleEmitter* burst = emitter.Get())
        burst->Emit(EmitAmount);
}
