#include "game/stage/AudioClipField.h"

#include "engine/audio/AudioClipLibrary.h"

bool ReadValue(JsonValue& v, engine::AudioClipRef& out, FieldContext& ctx) {
    simdjson::ondemand::json_type type;
    if (v.type().get(type)) {
        ctx.error = "must be a sound name or null";
        return false;
    }
    if (type == simdjson::ondemand::json_type::null) {
        out = nullptr;
        return true;
    }
    std::string_view name;
    if (type != simdjson::ondemand::json_type::string || v.get_string().get(name)) {
        ctx.error = "must be a sound name or null";
        return false;
    }
    out = engine::AudioClipLibrary::Resolve(name);
    return true;
}
