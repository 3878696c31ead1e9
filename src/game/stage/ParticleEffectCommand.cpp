/*
 * Translates ParticleType between script JSON and code, and forwards the chosen effect to the
 * camera manager. Reading and the schema walk one table of types, and writing takes its names from
 * the same function, so what is written can be read back.
 */
#include "game/stage/ParticleEffectCommand.h"

#include <cstdint>
#include <string_view>

namespace {

// A new type has to be added here to be readable by name or number. The refusal text, the Doc text
// and the schema's maximum are written out separately and must follow.
constexpr ParticleType allTypes[] = {ParticleType::cgIntro, ParticleType::completeChapter,
                                     ParticleType::cameraShake, ParticleType::pinkfilter};

// The match is exact, case included; out is left untouched when nothing matches.
bool typeNamed(std::string_view name, ParticleType& out) {
    for (ParticleType t : allTypes)
        if (name == ParticleTypeName(t)) {
            out = t;
            return true;
        }
    return false;
}

// Compares with the listed values instead of casting, so 7 is refused rather than becoming an enum
// value without a name.
bool typeNumbered(std::int64_t number, ParticleType& out) {
    for (ParticleType t : allTypes)
        if (number == static_cast<std::int64_t>(t)) {
            out = t;
            return true;
        }
    return false;
}

}  // namespace

bool FieldType<ParticleType>::Read(JsonValue v, ParticleType& out, ReadContext& ctx) {
    std::string_view name;
    std::int64_t number;
    const bool read = (v.GetString(name) && typeNamed(name, out)) ||
                      (v.IsInteger() && v.GetInt64(number) && typeNumbered(number, out));
    if (!read)
        return ctx.Refuse("must be one of cgIntro, completeChapter, cameraShake, pinkfilter (or 0 to 3)");
    return true;
}

std::string FieldType<ParticleType>::Schema() {
    std::string names;
    for (ParticleType t : allTypes)
        names += (names.empty() ? "" : ", ") + engine::QuoteJson(ParticleTypeName(t));
    return R"({"oneOf": [{"enum": [)" + names + R"(]}, {"type": "integer", "minimum": 0, "maximum": 3}]})";
}

std::string FieldType<ParticleType>::Json(const ParticleType& type) {
    return engine::QuoteJson(ParticleTypeName(type));
}

void ParticleEffectCommand::Execute(engine::Component&) {
    // Without a manager the row passes silently.
    if (CameraEffectManager* effects = CameraEffectManager::Instance())
        effects->PlayEffect(effectType, enable);
}

REGISTER_COMMAND(
    ParticleEffectCommand,
    "Switches a screen effect: the illustration intro, the chapter-complete effect, a camera shake "
    "or the pink filter.",
    Field("enable", &ParticleEffectCommand::enable, "switch the effect on (or off); a shake ignores it"),
    Field("effectType", &ParticleEffectCommand::effectType, "which effect"));
