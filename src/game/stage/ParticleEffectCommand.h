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
template <>
struct FieldType<ParticleType> {
    static bool Read(JsonValue v, ParticleType& out, ReadContext& ctx);
    static std::string Doc() { return "cgIntro, completeChapter, cameraShake or pinkfilter (or 0 to 3)"; }
    static std::string Schema();
    static std::string Json(const ParticleType& type);
};
