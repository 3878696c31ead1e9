#pragma once
// Reads scripts from their JSON storage format through the command registry, and keeps the scripts of
// one content source together so that commands can name each other's scripts. Only valid JSON loads; a
// script that does not load yields nothing and one error naming the file, the line and column, and the
// row, command and field. Warnings (unknown fields) and the lint's findings (a row ID used twice is an
// error there, yet the script still loads) name their place the same way.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/story/CommandRegistry.h"
#include "game/story/DialogueScript.h"
#include "game/story/ScriptDiagnostic.h"
#include "game/story/ScriptLint.h"

// A script's text as the loader reads it: held in memory, or a file mapped in place when the end of its
// last page leaves the parser its padding, which spares copying the whole file.
class ScriptText {
public:
    ScriptText() = default;
    ScriptText(std::string text) : text(std::move(text)) {}  // NOLINT: a text read by any reader
    ScriptText(ScriptText&& other) noexcept;
    ScriptText& operator=(ScriptText&& other) noexcept;
    ScriptText(const ScriptText&) = delete;
    ScriptText& operator=(const ScriptText&) = delete;
    ~ScriptText();

    // The open file `fd` of `size` bytes mapped, or nothing when it cannot be mapped with room for the
    // padding.
    static std::optional<ScriptText> Map(int fd, std::size_t size);

    std::string_view View() const { return mapped ? std::string_view(mapped, size) : std::string_view(text); }
    // Bytes readable from the start, the padding past the end included.
    std::size_t Readable() const { return mapped ? mappedBytes : text.capacity(); }
    // The text's memory for the next read, when it owns some.
    std::string TakeString() { return std::move(text); }

private:
    std::string text;
    const char* mapped = nullptr;
    std::size_t size = 0;
    std::size_t mappedBytes = 0;
};

// A script as read, with what was found wrong in it, every diagnostic placed.
struct ScriptReadResult {
    std::unique_ptr<DialogueScript> script;  // nullptr when an error keeps it from loading
    std::vector<ScriptDiagnostic> diagnostics;
};

class ScriptLoader {
public:
    // The largest script text read; a chapter of 100,000 rows is about 36 MB.
    static constexpr std::size_t kLargestScriptBytes = 256u * 1024 * 1024;

    // Reads one script, naming it `source` in diagnostics, and logs nothing. References to other scripts
    // are collected in `refs` and left unresolved. Text with room for the parser's padding past its end
    // (a std::string's capacity) is read in place.
    static ScriptReadResult Read(std::string_view json, const std::string& source,
                                 std::vector<PendingScriptRef>* refs = nullptr);
    static ScriptReadResult Read(const std::string& json, const std::string& source,
                                 std::vector<PendingScriptRef>* refs = nullptr);
    static ScriptReadResult Read(const ScriptText& json, const std::string& source,
                                 std::vector<PendingScriptRef>* refs = nullptr) {
        return read(json.View().data(), json.View().size(), json.Readable(), source, refs);
    }
    static ScriptReadResult Read(const char* json, const std::string& source,
                                 std::vector<PendingScriptRef>* refs = nullptr) {
        return Read(std::string_view(json), source, refs);
    }

    // Reads one script and logs its diagnostics; nullptr when it does not load.
    template <class Text>
    static std::unique_ptr<DialogueScript> Parse(const Text& json, const std::string& source,
                                                 std::vector<PendingScriptRef>* refs = nullptr) {
        ScriptReadResult result = Read(json, source, refs);
        LogDiagnostics(result.diagnostics);
        return std::move(result.script);
    }

private:
    static ScriptReadResult read(const char* data, std::size_t size, std::size_t capacity,
                                 const std::string& source, std::vector<PendingScriptRef>* refs);
};

// The scripts of one source (a folder now, a content archive later), loaded on demand by name. Each
// script is checked by the lint pass once it has loaded; its diagnostics go to the sink, which logs
// them unless it is replaced.
class ScriptLibrary {
public:
    // Returns a script's JSON text by its name, or nothing when there is no such script.
    using Reader = std::function<std::optional<ScriptText>(const std::string& name)>;
    using Sink = std::function<void(const ScriptDiagnostic&)>;

    explicit ScriptLibrary(Reader reader);
    // Scripts of a folder: a name is a file name in it, with or without ".json".
    static ScriptLibrary FromFolder(std::string folder);

    // Loads (once) the named script and every script it refers to; nullptr when any of them fails.
    DialogueScript* Load(const std::string& name);
    DialogueScript* Find(const std::string& name) const;
    // Every script loaded so far, by name.
    const std::map<std::string, std::unique_ptr<DialogueScript>, std::less<>>& Scripts() const {
        return scripts;
    }

    // How scripts are named in diagnostics: by default "NAME.json"; a folder's give their path.
    void SetDisplayName(std::function<std::string(const std::string& name)> name) {
        displayName = std::move(name);
    }
    void SetSink(Sink sink) { this->sink = std::move(sink); }
    void SetLintOptions(LintOptions options) { lintOptions = std::move(options); }

private:
    DialogueScript* loadOne(const std::string& name, std::vector<std::string>& loadedNow);
    void report(const ScriptDiagnostic& diagnostic) const;

    Reader reader;
    std::function<std::string(const std::string& name)> displayName;
    Sink sink;
    LintOptions lintOptions;
    std::map<std::string, std::unique_ptr<DialogueScript>, std::less<>> scripts;
};

// A name another script may be referred to by: a plain file name, never a path.
bool IsPlainScriptName(std::string_view name);
// Reads a whole file, mapped or into text with room for the parser's padding; nothing when it cannot be
// read or is larger than `largestBytes`, with `error` saying which.
std::optional<ScriptText> ReadScriptFile(const std::string& path, std::string& error,
                                         std::size_t largestBytes = ScriptLoader::kLargestScriptBytes);
// Gives a text back once it has been read, so that the next ReadScriptFile reuses its memory.
void RecycleScriptText(std::string&& text);
void RecycleScriptText(ScriptText&& text);
// A text given back before, to read the next script into (empty when there is none); readers other than
// ReadScriptFile, such as an archive's, fill it to spare a fresh allocation.
std::string TakeSpareScriptText();
