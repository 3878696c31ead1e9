#pragma once
// Reads the name of a picture or camera clip in a script command: a string, or null for none (read as
// ""). Names are kept as written; whoever shows the asset resolves them. Used as a field's codec:
// Field<PictureName>("image", &ChangeBackgroundImageCommand::image, "...").

#include <string>
#include <string_view>

#include "game/story/CommandRegistry.h"

bool ReadAssetName(JsonValue v, std::string_view& out, ReadContext& ctx, const char* kind);
std::string AssetNameSchema();

struct PictureName {
    static bool Read(JsonValue v, std::string_view& out, ReadContext& ctx) {
        return ReadAssetName(v, out, ctx, "picture");
    }
    static std::string Doc() { return "picture name, or null for none"; }
    static std::string Schema() { return AssetNameSchema(); }
    static std::string Json(const std::string_view& name) {
        return name.empty() ? "null" : engine::QuoteJson(name);
    }
};

struct CameraClipName {
    static bool Read(JsonValue v, std::string_view& out, ReadContext& ctx) {
        return ReadAssetName(v, out, ctx, "camera clip");
    }
    static std::string Doc() { return "camera clip name, or null for none"; }
    static std::string Schema() { return AssetNameSchema(); }
    static std::string Json(const std::string_view& name) {
        return name.empty() ? "null" : engine::QuoteJson(name);
    }
};
