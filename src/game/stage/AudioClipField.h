#pragma once
// Reads a sound field of a script command: an asset name resolved through the clip library, or null
// or "" for no sound. Include it before registering a command that has such a field.

#include "engine/audio/AudioClip.h"
#include "game/story/CommandRegistry.h"

template <>
struct FieldType<engine::AudioClipRef> {
    static bool Read(JsonValue v, engine::AudioClipRef& out, ReadContext& ctx);
    static std::string Doc() { return "sound name, or null for none"; }
    static std::string Schema() { return R"({"type": ["string", "null"]})"; }
    static std::string Json(const engine::AudioClipRef& clip);
};
