/*
 * Converts sound fields between JSON and clip references: reading resolves a name through the
 * library, writing takes the name back from the clip.
 */
#include "game/stage/AudioClipField.h"

#include "engine/audio/AudioClipLibrary.h"

bool FieldType<engine::AudioClipRef>::Read(JsonValue v, engine::AudioClipRef& out, ReadContext& ctx) {
    if (v.IsNull()) {
        out = nullptr;
        return true;
    }
    std::string_view name;
    if (!v.GetString(name))
        return ctx.Refuse("must be a sound name or null");
    // Only non-strings are refused above; an empty string goes to the library too.
    out = engine::AudioClipLibrary::Resolve(name);
    return true;
}

std::string FieldType<engine::AudioClipRef>::Json(const engine::AudioClipRef& clip) {
    return clip ? engine::QuoteJson(clip->name) : "null";
}
