#pragma once
// Reads scripts from their JSON storage format through the command registry, and keeps the scripts of
// one content source together so that commands can name each other's scripts. A script that does not
// load yields nothing and one error line naming the file, the row and the command.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/story/CommandRegistry.h"
#include "game/story/DialogueScript.h"

class ScriptLoader {
public:
    // Parses one script. References to other scripts are collected in `refs` and left unresolved.
    // On failure returns nullptr and logs one error line naming `source`.
    static std::unique_ptr<DialogueScript> Parse(std::string_view json, const std::string& source,
                                                 std::vector<PendingScriptRef>* refs = nullptr);
    static std::unique_ptr<DialogueScript> Parse(const std::string& json, const std::string& source,
                                                 std::vector<PendingScriptRef>* refs = nullptr);
    static std::unique_ptr<DialogueScript> Parse(const char* json, const std::string& source,
                                                 std::vector<PendingScriptRef>* refs = nullptr) {
        return Parse(std::string_view(json), source, refs);
    }

private:
    static std::unique_ptr<DialogueScript> parsePadded(simdjson::padded_string_view json,
                                                       const std::string& source,
                                                       std::vector<PendingScriptRef>* refs);
};

// The scripts of one source (a folder now, a content archive later), loaded on demand by name.
class ScriptLibrary {
public:
    // Returns a script's JSON text by its name, or nothing when there is no such script.
    using Reader = std::function<std::optional<std::string>(const std::string& name)>;

    explicit ScriptLibrary(Reader reader);
    // Scripts of a folder: a name is a file name in it, with or without ".json".
    static ScriptLibrary FromFolder(std::string folder);

    // Loads (once) the named script and every script it refers to; nullptr when any of them fails.
    DialogueScript* Load(const std::string& name);
    DialogueScript* Find(const std::string& name) const;

private:
    DialogueScript* loadOne(const std::string& name, std::vector<std::string>& loadedNow);

    Reader reader;
    std::map<std::string, std::unique_ptr<DialogueScript>, std::less<>> scripts;
};

// A name another script may be referred to by: a plain file name, never a path.
bool IsPlainScriptName(std::string_view name);
