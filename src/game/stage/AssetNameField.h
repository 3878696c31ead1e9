#pragma once
// Reads the name of a picture or clip in a script command: a string, or null for none (read as "").
// Names are kept as written; whoever shows the asset resolves them.

#include <string>
#include <string_view>

#include "game/story/CommandRegistry.h"

bool ReadAssetName(JsonValue& v, std::string& out, FieldContext& ctx);

// A field binding for REGISTER_COMMAND, used in place of Field() for asset-name members.
template <class Owner>
FieldBinding<Command> AssetNameField(std::string_view name, std::string Owner::*member) {
    return {name, [member](JsonValue& v, Command& command, FieldContext& ctx) {
                return ReadAssetName(v, static_cast<Owner&>(command).*member, ctx);
            }};
}
