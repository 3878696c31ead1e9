#pragma once
// The one registry of command kinds: each kind registers its class name, a factory and the table of
// its fields, and the script loader reads every command through it. A kind registers itself with
// REGISTER_COMMAND in its own source file, so new kinds never touch the loader.

#include <simdjson.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "game/story/Command.h"

class DialogueScript;

// A reference from a command to another script by name, resolved once the whole script has loaded.
struct ScriptRef {
    std::string name;
    DialogueScript* script = nullptr;
};

// A script reference met while loading, with where it was met for messages.
struct PendingScriptRef {
    ScriptRef* ref;
    std::string where;
};

// Where a field is being read, the error of the field that failed, warnings, and references to resolve.
struct FieldContext {
    std::string error;
    // Where the reader is; composed into text only when a message needs it.
    int rowID = 0;
    int position = 0;
    int commandIndex = 0;
    const char* commandType = nullptr;
    std::string Where() const;  // "row 10 (position 0), command 1 (LineEndCommand)"
    std::vector<std::string>* warnings = nullptr;
    std::vector<PendingScriptRef>* scriptRefs = nullptr;
};

using JsonValue = simdjson::ondemand::value;

bool ReadValue(JsonValue& v, float& out, FieldContext& ctx);
bool ReadValue(JsonValue& v, double& out, FieldContext& ctx);
bool ReadValue(JsonValue& v, int& out, FieldContext& ctx);
bool ReadValue(JsonValue& v, bool& out, FieldContext& ctx);
bool ReadValue(JsonValue& v, std::string& out, FieldContext& ctx);
bool ReadValue(JsonValue& v, engine::Color& out, FieldContext& ctx);  // "#RRGGBB" or "#RRGGBBAA"
bool ReadValue(JsonValue& v, engine::Vec2& out, FieldContext& ctx);   // [x, y]
bool ReadValue(JsonValue& v, engine::Vec3& out, FieldContext& ctx);   // [x, y] or [x, y, z]
bool ReadValue(JsonValue& v, ScriptRef& out, FieldContext& ctx);
bool ParseColor(std::string_view text, engine::Color& out);

template <class T>
bool ReadValue(JsonValue& v, std::vector<T>& out, FieldContext& ctx) {
    simdjson::ondemand::array array;
    if (v.get_array().get(array)) {
        ctx.error = "must be an array";
        return false;
    }
    out.clear();
    for (auto element : array) {
        JsonValue item;
        if (element.get(item)) {
            ctx.error = "holds a malformed element";
            return false;
        }
        T value{};
        if (!ReadValue(item, value, ctx)) {
            ctx.error = "element " + std::to_string(out.size()) + " " + ctx.error;
            return false;
        }
        out.push_back(std::move(value));
    }
    return true;
}

// One field of a command or record: its key and how to read it into the object.
template <class Object>
struct FieldBinding {
    std::string_view name;
    std::function<bool(JsonValue&, Object&, FieldContext&)> read;
};

template <class Object, class Owner, class T>
FieldBinding<Object> FieldOf(std::string_view name, T Owner::*member) {
    return {name, [member](JsonValue& v, Object& o, FieldContext& ctx) {
                return ReadValue(v, static_cast<Owner&>(o).*member, ctx);
            }};
}

// Reads a JSON object into a plain record with its field table; unknown keys are warned about and skipped.
template <class Object>
bool ReadObject(JsonValue& v, Object& out, FieldContext& ctx,
                const std::vector<FieldBinding<Object>>& fields) {
    simdjson::ondemand::object object;
    if (v.get_object().get(object)) {
        ctx.error = "must be an object";
        return false;
    }
    for (auto field : object) {
        std::string_view key;
        JsonValue value;
        if (field.unescaped_key().get(key) || field.value().get(value)) {
            ctx.error = "is malformed";
            return false;
        }
        bool known = false;
        for (auto& binding : fields) {
            if (binding.name != key)
                continue;
            known = true;
            if (!binding.read(value, out, ctx)) {
                ctx.error = "field '" + std::string(key) + "' " + ctx.error;
                return false;
            }
            break;
        }
        if (!known && ctx.warnings)
            ctx.warnings->push_back("unknown field '" + std::string(key) + "' is ignored");
    }
    return true;
}

class CommandRegistry {
public:
    using Binding = FieldBinding<Command>;
    struct Kind {
        std::string name;
        std::function<std::unique_ptr<Command>()> make;
        std::vector<Binding> fields;
    };

    template <class T>
    static bool Register(std::string name, std::vector<Binding> fields) {
        return add({std::move(name), [] { return std::unique_ptr<Command>(new T()); }, std::move(fields)});
    }
    static const Kind* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static bool add(Kind kind);
};

// Registers a command kind with its fields: REGISTER_COMMAND(LogCommand, Field("message",
// &LogCommand::message)).
#define REGISTER_COMMAND(Type, ...)                                                                     \
    namespace {                                                                                         \
    [[maybe_unused]] const bool registered_##Type = [] {                                                \
        auto Field = [](std::string_view name, auto member) { return FieldOf<Command>(name, member); }; \
        (void)Field;                                                                                    \
        return CommandRegistry::Register<Type>(#Type, {__VA_ARGS__});                                   \
    }();                                                                                                \
    }
