#pragma once
// The sparkle under every tap, in every scene: on each press of the primary pointer it moves its object
// to the pressed point on the stage (z = 0) and emits a burst. The platform layer reports the mouse and
// the first finger as pointer 0, so a mouse click and a first touch each give one burst; further fingers
// give none. Presses on UI count too. Without a main camera there is no stage point, and nothing happens.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/stage/ParticleEmitter.h"
#include "engine/ui/InputEvents.h"

class TouchParticle : public engine::Component {
public:
    static constexpr int PrimaryPointer = 0;

    int EmitAmount = 3;
    // Taken from its object when it first becomes active.
    engine::Handle<engine::ParticleEmitter> emitter;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void onPress(const engine::PointerEvent& event);

    engine::ListenerId pressListener = 0;
};
