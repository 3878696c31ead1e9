/*
 * Reads a nullable asset name for the codecs in the header, which pass the word used in the error.
 */
#include "game/stage/AssetNameField.h"

bool ReadAssetName(JsonValue v, std::string_view& out, ReadContext& ctx, const char* kind) {
    if (v.IsNull()) {
        out = {};
        return true;
    }
    std::string_view name;
    if (!v.GetString(name))
        return ctx.Refuse(std::string("must be a ") + kind + " name or null");
    // Copied into the arena so that the view does not depend on the JSON value.
    out = ctx.arena->Copy(name);
    return true;
}

std::string AssetNameSchema() {
    return R"({"type": ["string", "null"]})";
}
