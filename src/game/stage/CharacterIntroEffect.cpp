/*
 * Restarts the glow and the sparkles from nothing on each activation and halts both on
 * deactivation. Either handle may be empty; its half is then skipped and the other still runs.
 */
#include "game/stage/CharacterIntroEffect.h"

#include "engine/Engine.h"
#include "engine/Tween.h"

void CharacterIntroEffect::OnEnable() {
    if (engine::SpriteRenderer* light = glow.Get()) {
        // A tween still aimed at this renderer would go on writing its colour and fight the new
        // fade.
        engine().Tweens().Kill(light);
        light->color = {glowColor.r, glowColor.g, glowColor.b, 0};
        // The callbacks hold the handle, not the raw pointer, so a renderer destroyed mid-fade is
        // skipped.
        engine::Handle<engine::SpriteRenderer> target = glow;
        engine()
            .Tweens()
            .To<engine::Color>([target] { return target ? target->color : engine::Color::Clear(); },
                               [target](const engine::Color& c) {
                                   if (engine::SpriteRenderer* s = target.Get())
                                       s->color = c;
                               },
                               glowColor, fadeInSeconds)
            .SetTarget(light);
    }
    if (engine::ParticleEmitter* emitter = sparkles.Get()) {
        emitter->Clear();
        emitter->Play();
    }
}

void CharacterIntroEffect::OnDisable() {
    if (engine::SpriteRenderer* light = glow.Get())
        engine().Tweens().Kill(light);
    if (engine::ParticleEmitter* emitter = sparkles.Get())
        emitter->Stop();
}
