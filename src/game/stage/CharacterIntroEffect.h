#pragma once
// The look of the illustration intro effect: while its object is active a warm glow fades in behind the
// stage's characters and sparkles rise over them. The effect command only switches the object on and
// off; this component starts the glow and the sparkles each time it is switched on. The pictures and
// colours are the scene's.

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/stage/ParticleEmitter.h"
#include "engine/stage/SpriteRenderer.h"

class CharacterIntroEffect : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> glow;
    engine::Handle<engine::ParticleEmitter> sparkles;
    // The glow's colour once faded in.
    engine::Color glowColor = engine::Color::White();
    float fadeInSeconds = 0.6f;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
