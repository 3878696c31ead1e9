#pragma once
// Reads a sound field of a script command: an asset name resolved through the clip library, or null
// or "" for no sound. Include it before registering a command that has such a field.

#include "engine/audio/AudioClip.h"
#include "game/story/CommandRegistry.h"

bool ReadValue(JsonValue& v, engine::AudioClipRef& out, FieldContext& ctx);
