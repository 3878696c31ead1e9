#pragma once
// Switches a screen effect from a script row: the illustration intro, the chapter-complete effect, a
// camera shake or the pink filter (see CameraEffectManager::PlayEffect). Fast-forwarding does nothing,
// so a resumed chapter neither shakes nor completes for the rows it passed.

#include "game/stage/CameraEffectManager.h"
#include "game/story/Command.h"
#include "game/story/CommandRegistry.h"

class ParticleEffectCommand : public Command {
public:
    bool enable = false;
    ParticleType effectType = ParticleType::cgIntro;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "ParticleEffectCommand"; }
};

// A script writes the type by its name ("pinkfilter") or its number (3).
bool ReadValue(JsonValue& v, ParticleType& out, FieldContext& ctx);
