#include "game/stage/ParticleEffectCommand.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr ParticleType allTypes[] = {ParticleType::cgIntro, ParticleType::completeChapter,
                                     ParticleType::cameraShake, ParticleType::pinkfilter};

bool typeNamed(std::string_view name, ParticleType& out) {
    for (ParticleType t : allTypes)
        if (name == ParticleTypeName(t)) {
            out = t;
            return true;
        }
    return false;
}

bool typeNumbered(std::int64_t number, ParticleType& out) {
    for (ParticleType t : allTypes)
        if (number == static_cast<std::int64_t>(t)) {
            out = t;
            return true;
        }
    return false;
}

}  // namespace

bool ReadValue(JsonValue& v, ParticleType& out, FieldContext& ctx) {
    using simdjson::ondemand::json_type;
    json_type type;
    std::string_view name;
    std::int64_t number;
    const bool read =
        !v.type().get(type) &&
        ((type == json_type::string && !v.get_string().get(name) && typeNamed(name, out)) ||
         (type == json_type::number && !v.get_int64().get(number) && typeNumbered(number, out)));
    if (!read)
        ctx.error = "must be one of cgIntro, completeChapter, cameraShake, pinkfilter (or 0 to 3)";
    return read;
}

void ParticleEffectCommand::Execute(engine::Component&) {
    if (CameraEffectManager* effects = CameraEffectManager::Instance())
        effects->PlayEffect(effectType, enable);
}

REGISTER_COMMAND(ParticleEffectCommand, Field("enable", &ParticleEffectCommand::enable),
                 Field("effectType", &ParticleEffectCommand::effectType));
