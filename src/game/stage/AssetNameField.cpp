#include "game/stage/AssetNameField.h"

bool ReadAssetName(JsonValue& v, std::string& out, FieldContext& ctx) {
    simdjson::ondemand::json_type type;
    if (v.type().get(type)) {
        ctx.error = "must be an asset name or null";
        return false;
    }
    if (type == simdjson::ondemand::json_type::null) {
        out.clear();
        return true;
    }
    std::string_view name;
    if (type != simdjson::ondemand::json_type::string || v.get_string().get(name)) {
        ctx.error = "must be an asset name or null";
        return false;
    }
    out.assign(name);
    return true;
}
