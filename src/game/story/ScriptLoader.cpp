#include "game/story/ScriptLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace {

using simdjson::ondemand::array;
using simdjson::ondemand::object;

struct Failure {
    std::string message;
};

std::string jsonError(simdjson::error_code code) {
    return simdjson::error_message(code);
}

std::string rowLabel(int rowID, int position) {
    return "row " + std::to_string(rowID) + " (position " + std::to_string(position) + ")";
}

// Reads one command object, reporting through `failure`. Authored files put "type" first, which reads in
// one pass; any other order costs one rewind of the object.
std::unique_ptr<Command> readCommand(object& obj, FieldContext& ctx, std::string& failure) {
    const CommandRegistry::Kind* kind = nullptr;
    std::unique_ptr<Command> command;
    auto takeType = [&](std::string_view type) {
        kind = CommandRegistry::Find(type);
        if (!kind) {
            failure = "has the unknown type '" + std::string(type) + "'";
            return false;
        }
        ctx.commandType = kind->name.c_str();
        command = kind->make();
        return true;
    };
    // Returns false on failure; sets `rewind` when a field comes before "type".
    auto readFields = [&](bool& rewind) {
        for (auto field : obj) {
            std::string_view key;
            JsonValue value;
            if (auto err = field.unescaped_key().get(key)) {
                failure = "is not valid JSON: " + jsonError(err);
                return false;
            }
            if (auto err = field.value().get(value)) {
                failure = "is not valid JSON: " + jsonError(err);
                return false;
            }
            if (key == "type") {
                if (kind)
                    continue;
                std::string_view type;
                if (value.get_string().get(type)) {
                    failure = "has a \"type\" that is not a string";
                    return false;
                }
                if (!takeType(type))
                    return false;
                continue;
            }
            if (!kind) {
                rewind = true;
                return true;
            }
            auto binding = std::find_if(kind->fields.begin(), kind->fields.end(),
                                        [&](auto& b) { return b.name == key; });
            if (binding == kind->fields.end()) {
                if (ctx.warnings)
                    ctx.warnings->push_back(ctx.Where() + ": unknown field '" + std::string(key) +
                                            "' is ignored");
                continue;
            }
            if (!binding->read(value, *command, ctx)) {
                failure = "field '" + std::string(key) + "' " + ctx.error;
                return false;
            }
        }
        return true;
    };

    bool rewind = false;
    if (!readFields(rewind))
        return nullptr;
    if (rewind) {
        bool empty = false;
        std::string_view type;
        if (auto err = obj.reset().get(empty)) {
            failure = "is not valid JSON: " + jsonError(err);
            return nullptr;
        }
        if (auto err = obj.find_field_unordered("type").get_string().get(type)) {
            failure =
                err == simdjson::NO_SUCH_FIELD ? "has no \"type\"" : "has a \"type\" that is not a string";
            return nullptr;
        }
        if (!takeType(type))
            return nullptr;
        if (auto err = obj.reset().get(empty)) {
            failure = "is not valid JSON: " + jsonError(err);
            return nullptr;
        }
        if (!readFields(rewind))
            return nullptr;
    }
    if (!kind) {
        failure = "has no \"type\"";
        return nullptr;
    }
    return command;
}

}  // namespace

std::unique_ptr<DialogueScript> ScriptLoader::Parse(std::string_view json, const std::string& source,
                                                    std::vector<PendingScriptRef>* refs) {
    simdjson::padded_string padded(json);
    return parsePadded(padded, source, refs);
}

std::unique_ptr<DialogueScript> ScriptLoader::Parse(const std::string& json, const std::string& source,
                                                    std::vector<PendingScriptRef>* refs) {
    // Text read with spare capacity for the parser's padding is parsed in place, without a copy.
    if (json.capacity() >= json.size() + simdjson::SIMDJSON_PADDING)
        return parsePadded(simdjson::padded_string_view(json.data(), json.size(), json.capacity()), source,
                           refs);
    return Parse(std::string_view(json), source, refs);
}

std::unique_ptr<DialogueScript> ScriptLoader::parsePadded(simdjson::padded_string_view padded,
                                                          const std::string& source,
                                                          std::vector<PendingScriptRef>* refs) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<DialogueScript> {
        engine::Log::Error("Script '" + source + "' does not load: " + message);
        return nullptr;
    };

    static thread_local simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    if (auto err = parser.iterate(padded).get(doc))
        return fail("not valid JSON: " + jsonError(err));
    object root;
    if (auto err = doc.get_object().get(root))
        return fail("not a JSON object (" + jsonError(err) + ")");

    auto script = std::make_unique<DialogueScript>();
    std::vector<std::string> warnings;
    std::vector<PendingScriptRef> localRefs;
    FieldContext ctx;
    ctx.warnings = &warnings;
    ctx.scriptRefs = refs ? refs : &localRefs;

    for (auto field : root) {
        std::string_view key;
        JsonValue value;
        if (auto err = field.unescaped_key().get(key))
            return fail("not valid JSON: " + jsonError(err));
        if (auto err = field.value().get(value))
            return fail("not valid JSON: " + jsonError(err));
        if (key == "id" || key == "description") {
            if (!ReadValue(value, key == "id" ? script->id : script->description, ctx))
                return fail("\"" + std::string(key) + "\" " + ctx.error);
        } else if (key == "lastID") {
            int lastID = 0;
            if (!ReadValue(value, lastID, ctx))
                return fail("\"lastID\" " + ctx.error);
            script->SetLastID(lastID);
        } else if (key == "commandBlocks") {
            array blocks;
            if (value.get_array().get(blocks))
                return fail("\"commandBlocks\" must be an array");
            int position = 0;
            for (auto blockValue : blocks) {
                object block;
                if (auto err = blockValue.get_object().get(block))
                    return fail("row at position " + std::to_string(position) + " is not an object (" +
                                jsonError(err) + ")");
                int rowID = 0;
                std::int64_t id64;
                auto idErr = block.find_field_unordered("ID").get_int64().get(id64);
                if (idErr) {
                    return fail("row at position " + std::to_string(position) +
                                (idErr == simdjson::NO_SUCH_FIELD
                                     ? " has no \"ID\""
                                     : " has an \"ID\" that is not a whole number"));
                }
                rowID = static_cast<int>(id64);
                auto row = std::make_unique<CommandBlock>();
                row->ID = rowID;
                bool emptyBlock = false;
                if (auto err = block.reset().get(emptyBlock))
                    return fail("not valid JSON: " + jsonError(err));
                for (auto rowField : block) {
                    std::string_view rowKey;
                    JsonValue rowValue;
                    if (auto err = rowField.unescaped_key().get(rowKey))
                        return fail("not valid JSON: " + jsonError(err));
                    if (auto err = rowField.value().get(rowValue))
                        return fail("not valid JSON: " + jsonError(err));
                    if (rowKey == "ID")
                        continue;
                    if (rowKey != "commands") {
                        warnings.push_back(rowLabel(rowID, position) + ": unknown field '" +
                                           std::string(rowKey) + "' is ignored");
                        continue;
                    }
                    array commands;
                    if (rowValue.get_array().get(commands))
                        return fail(rowLabel(rowID, position) + ": \"commands\" must be an array");
                    int index = 0;
                    for (auto commandValue : commands) {
                        ctx.rowID = rowID;
                        ctx.position = position;
                        ctx.commandIndex = index;
                        ctx.commandType = nullptr;
                        object commandObject;
                        if (auto err = commandValue.get_object().get(commandObject))
                            return fail(ctx.Where() + " is not an object (" + jsonError(err) + ")");
                        std::string failure;
                        auto command = readCommand(commandObject, ctx, failure);
                        if (!command)
                            return fail(ctx.Where() + " " + failure);
                        row->commands.push_back(std::move(command));
                        ++index;
                    }
                }
                if (!script->AddRow(std::move(row))) {
                    warnings.push_back("row ID " + std::to_string(rowID) + " at position " +
                                       std::to_string(position) + " is already used at position " +
                                       std::to_string(script->GetIndexByID(rowID)) +
                                       "; jumps to it go to the first");
                }
                ++position;
            }
        } else {
            warnings.push_back("unknown field '" + std::string(key) + "' is ignored");
        }
    }
    const char* trailing = nullptr;
    if (doc.current_location().get(trailing) == simdjson::SUCCESS)
        return fail("not valid JSON: text after the script object");
    for (auto& w : warnings)
        engine::Log::Warning("Script '" + source + "': " + w);
    return script;
}

bool IsPlainScriptName(std::string_view name) {
    if (name.empty() || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

ScriptLibrary::ScriptLibrary(Reader reader) : reader(std::move(reader)) {}

ScriptLibrary ScriptLibrary::FromFolder(std::string folder) {
    return ScriptLibrary([folder = std::move(folder)](const std::string& name) -> std::optional<std::string> {
        std::string file = name.ends_with(".json") ? name : name + ".json";
        std::ifstream in(folder + "/" + file, std::ios::binary | std::ios::ate);
        if (!in)
            return std::nullopt;
        const auto size = static_cast<std::size_t>(in.tellg());
        in.seekg(0);
        std::string text;
        text.reserve(size + simdjson::SIMDJSON_PADDING);  // lets the parser read it in place
        text.resize(size);
        if (!in.read(text.data(), static_cast<std::streamsize>(size)))
            return std::nullopt;
        return text;
    });
}

namespace {

std::string canonicalName(const std::string& name) {
    return name.ends_with(".json") ? name.substr(0, name.size() - 5) : name;
}

}  // namespace

DialogueScript* ScriptLibrary::Find(const std::string& name) const {
    auto it = scripts.find(canonicalName(name));
    return it == scripts.end() ? nullptr : it->second.get();
}

DialogueScript* ScriptLibrary::Load(const std::string& name) {
    std::vector<std::string> loadedNow;
    DialogueScript* script = loadOne(canonicalName(name), loadedNow);
    // A failure anywhere takes back every script this call loaded, so none points at a dropped one.
    if (!script)
        for (auto& n : loadedNow)
            scripts.erase(n);
    return script;
}

DialogueScript* ScriptLibrary::loadOne(const std::string& name, std::vector<std::string>& loadedNow) {
    if (auto* found = Find(name))
        return found;
    std::optional<std::string> text = reader(name);
    if (!text) {
        engine::Log::Error("Script '" + name + "' does not load: no such script");
        return nullptr;
    }
    std::vector<PendingScriptRef> refs;
    auto parsed = ScriptLoader::Parse(*text, name, &refs);
    if (!parsed)
        return nullptr;
    // Registered before its references are followed, so scripts may refer to each other in a cycle.
    DialogueScript* script = parsed.get();
    scripts.emplace(name, std::move(parsed));
    loadedNow.push_back(name);
    for (auto& pending : refs) {
        std::string target = canonicalName(pending.ref->name);
        DialogueScript* resolved = nullptr;
        if (!IsPlainScriptName(target)) {
            engine::Log::Error("Script '" + name + "' does not load: " + pending.where +
                               " names the script '" + pending.ref->name +
                               "', which is not a plain script name");
        } else {
            resolved = loadOne(target, loadedNow);
            if (!resolved)
                engine::Log::Error("Script '" + name + "' does not load: " + pending.where +
                                   " names the script '" + pending.ref->name + "', which does not load");
        }
        if (!resolved)
            return nullptr;
        pending.ref->script = resolved;
    }
    return script;
}
