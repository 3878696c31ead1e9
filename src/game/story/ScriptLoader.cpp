/*
 * Turns JSON text into DialogueScript objects and links scripts that refer to one another. A
 * library load gets the text from its reader callback, parses it, lets the Reader class walk the
 * document into the script's arena, lints the result, registers it and then follows its references
 * by recursion. Problems are collected as diagnostics with a row, command and field, and get their
 * place in the text before they are reported, so the text has to outlive that step. Each thread
 * keeps one JSON parser and a few spare text buffers, which successive reads share.
 */
#include "game/story/ScriptLoader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace {

using engine::JsonPathStep;

// The closest of `names` to a misspelt one, when it is close enough to be what was meant.
std::string closestName(std::string_view typed, const std::vector<std::string_view>& names) {
    // This is an edit distance that ignores case and keeps two rows of its table. A name is
    // accepted up to a distance of max(2, typed length / 3): for the 7 letters of "comands" the
    // bound starts at 3 and must be beaten, so "commands" at distance 1 is taken. On a tie the
    // earlier name stays. The result is empty when nothing is close enough.
    std::string_view best;
    std::size_t bestDistance = std::max<std::size_t>(2, typed.size() / 3) + 1;
    std::vector<std::size_t> previous, current;
    for (std::string_view name : names) {
        previous.resize(name.size() + 1);
        current.resize(name.size() + 1);
        // Row zero: turning an empty text into the first j letters of the name takes j insertions.
        for (std::size_t j = 0; j <= name.size(); ++j)
            previous[j] = j;
        for (std::size_t i = 1; i <= typed.size(); ++i) {
            current[0] = i;
            for (std::size_t j = 1; j <= name.size(); ++j) {
                const bool same = std::tolower(static_cast<unsigned char>(typed[i - 1])) ==
                                  std::tolower(static_cast<unsigned char>(name[j - 1]));
                // The three choices are dropping a typed letter, inserting one of the name's, or
                // matching the two letters, which costs 0 when they agree and 1 when they don't.
                current[j] =
                    std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            }
            // After the swap `previous` holds the row just finished, which is why the total is
            // read from it below, even when `typed` is empty and the loop has not run.
            std::swap(previous, current);
        }
        if (previous[name.size()] < bestDistance) {
            bestDistance = previous[name.size()];
            best = name;
        }
    }
    return std::string(best);
}

// The result is meant to be appended to a message as it is, so it is empty when there is no
// suggestion.
std::string didYouMean(std::string_view typed, const std::vector<std::string_view>& names) {
    const std::string best = closestName(typed, names);
    return best.empty() ? std::string() : "; did you mean \"" + best + "\"?";
}

std::vector<std::string_view> fieldNames(const CommandRegistry::Kind& kind) {
    // "type" is handled by readCommand itself and not looked up among the kind's fields, so it is
    // added here to be suggested too. The other views point into `kind`.
    std::vector<std::string_view> names{"type"};
    for (const FieldSpec& field : kind.fields)
        names.push_back(field.name);
    return names;
}

// Reads the rows and commands of one script from its parsed document.
class Reader {
public:
    // The script, source and diagnostics are held by reference and must outlive the reader. What
    // the field readers need goes through `ctx`, which is reused for the whole script and so has
    // to be brought up to date before each read.
    Reader(DialogueScript& script, const std::string& source, std::vector<ScriptDiagnostic>& diagnostics,
           std::vector<PendingScriptRef>* refs)
        : script(script), source(source), diagnostics(diagnostics) {
        ctx.arena = &script.Arena();
        ctx.diagnostics = &diagnostics;
        ctx.scriptRefs = refs;
        ctx.file = source;
    }

    bool Root(JsonValue root) {
        if (!root.IsObject())
            return fail(at({}, "a script must be a JSON object", true));
        // Members are handled in the order they are written. An object without "commandBlocks" is
        // accepted and adds no rows.
        bool rowsRead = false;
        return root.ForEachMember([&](std::string_view key, JsonValue value) {
            if (key == "commandBlocks") {
                // A second list would be read on after the first, and neither "last one counts" nor
                // "first one counts" is what its author may have meant.
                if (rowsRead)
                    return fail(at({JsonPathStep::Key("commandBlocks")}, "is given twice", false));
                rowsRead = true;
                return rows(value);
            }
            // Where an editor finds the schema of scripts; nothing to play.
            if (key == "$schema")
                return true;
            if (key == "id" || key == "description" || key == "lastID") {
                // These keys may come after "commandBlocks", when `ctx` still describes the last
                // command read. Without the reset, an error in "description" would be blamed on
                // that command.
                ctx.rowPosition = -1;
                ctx.commandIndex = -1;
                ctx.commandType = nullptr;
                ctx.fieldName = key;
                ctx.path.clear();
                ctx.showValue = true;
                const bool read = key == "lastID"
                                      ? readLastID(value)
                                      : FieldType<std::string>::Read(
                                            value, key == "id" ? script.id : script.description, ctx);
                if (!read)
                    return fail(refused());
                return true;
            }
            // An unknown key is a warning, so it is added directly and not through fail(), which
            // would keep the script from loading.
            diagnostics.push_back(at({JsonPathStep::Key(key)},
                                     "is not a field of a script; it is ignored" +
                                         didYouMean(key, {"id", "description", "lastID", "commandBlocks"})));
            diagnostics.back().severity = Severity::Warning;
            diagnostics.back().atKey = true;
            return true;
        });
    }

    // Tells errors from warnings: both end up in the same diagnostics list, but only fail() sets
    // this flag.
    bool Failed() const { return failed; }

private:
    bool readLastID(JsonValue value) {
        // Read into a local first, so a refused value leaves the script's last ID untouched.
        int lastID = 0;
        if (!FieldType<int>::Read(value, lastID, ctx))
            return false;
        script.SetLastID(lastID);
        return true;
    }

    bool rows(JsonValue blocks) {
        if (!blocks.IsArray())
            return fail(at({JsonPathStep::Key("commandBlocks")}, "must be an array of rows", true));
        // The number of rows is known up front, so room for them is made once.
        script.ReserveRows(blocks.Size());
        if (!blocks.ForEachElement(
                [&](JsonValue row, std::size_t position) { return readRow(row, position); }))
            return false;
        // Rows whose ID an earlier row has are the lint's to report.
        script.FinishRows();
        return true;
    }

    // Goes over the members twice, since "ID" may be written after "commands". The row is added by
    // readCommands, so one that has an ID but no "commands" is accepted without being added.
    bool readRow(JsonValue row, std::size_t position) {
        // The cast cannot overflow: a text has at most 268,435,456 bytes and each row takes at
        // least one of them.
        const int rowPosition = static_cast<int>(position);
        if (!row.IsObject())
            return rowError(rowPosition, 0, false, {}, "a row must be an object", true);
        // The ID first, so that every message about the row can name it.
        std::optional<int> rowID;
        bool idRead = true;
        // The pass goes on after an ID is found, so of two valid ones the later counts, and an
        // invalid one refuses the row wherever it stands.
        row.ForEachMember([&](std::string_view key, JsonValue value) {
            if (!SameKey(key, "ID"))
                return true;
            std::int64_t id;
            // The order matters: `id` has no value until GetInt64 succeeds, and the range is
            // checked before the cast to int, so 3000000000 is refused instead of wrapping to a
            // negative ID.
            if (!value.IsInteger() || !value.GetInt64(id) || id < std::numeric_limits<int>::min() ||
                id > std::numeric_limits<int>::max()) {
                idRead = rowError(rowPosition, 0, false, "ID",
                                  "must be a whole number from -2147483648 to 2147483647", true);
                return false;
            }
            rowID = static_cast<int>(id);
            return true;
        });
        if (!idRead)
            return false;
        // The ID passed here is a placeholder; `known` is false, so the diagnostic marks it as not
        // known.
        if (!rowID)
            return rowError(rowPosition, 0, false, {}, "the row has no \"ID\"", false);
        bool commandsRead = false;
        return row.ForEachMember([&](std::string_view key, JsonValue value) {
            if (SameKey(key, "ID"))
                return true;
            if (!SameKey(key, "commands")) {
                warnUnknownRowField(rowPosition, *rowID, key);
                return true;
            }
            if (commandsRead)
                return rowError(rowPosition, *rowID, true, "commands", "is given twice in one row", false);
            commandsRead = true;
            return readCommands(value, rowPosition, *rowID);
        });
    }

    bool readCommands(JsonValue list, int rowPosition, int rowID) {
        if (!list.IsArray())
            return rowError(rowPosition, rowID, true, "commands", "must be an array of commands", true);
        // The row goes in before its commands are read, so that the script destroys whatever was made
        // even when a later command fails.
        std::span<Command*> commands = script.Arena().MakeArray<Command*>(list.Size());
        script.AddRow(rowID, commands);
        ctx.rowPosition = rowPosition;
        ctx.rowID = rowID;
        return list.ForEachElement([&](JsonValue command, std::size_t index) {
            // Clears what the previous command left behind, so an error found before this
            // command's type is known does not name the wrong kind or field.
            ctx.commandIndex = static_cast<int>(index);
            ctx.commandType = nullptr;
            ctx.fieldName = {};
            ctx.path.clear();
            Command* made = readCommand(command);
            if (!made)
                return false;
            commands[index] = made;
            return true;
        });
    }

    const CommandRegistry::Kind* findKind(std::string_view type) {
        // Chapters use a handful of kinds over and over; the last few found are compared first.
        for (auto& entry : recentKinds)
            if (entry && SameKey(entry->name, type))
                return entry;
        // A name that is not found is not remembered, so an unknown type goes to the registry
        // again each time.
        const CommandRegistry::Kind* kind = CommandRegistry::Find(type);
        if (kind) {
            // The slots are a ring: with 8 of them, the ninth kind looked up in the registry goes
            // into slot 0 again, as (7 + 1) % 8 is 0. A hit does not reorder them.
            recentKinds[nextRecent] = kind;
            nextRecent = (nextRecent + 1) % recentKinds.size();
        }
        return kind;
    }

    // Finds the type first, wherever it stands in the object, because the type decides which
    // command to make and how its fields are read. Returns nullptr only after an error has been
    // recorded.
    Command* readCommand(JsonValue object) {
        if (!object.IsObject()) {
            commandError("a command must be an object", true);
            return nullptr;
        }
        std::optional<std::string_view> type;
        bool typeIsText = true;
        object.ForEachMember([&](std::string_view key, JsonValue value) {
            if (!SameKey(key, "type"))
                return true;
            std::string_view text;
            // `type` is set even when the value is not text, so that a missing type and one of the
            // wrong sort get different messages. The pass stops here, so the first "type" counts.
            typeIsText = value.GetString(text);
            type = text;
            return false;
        });
        if (!type) {
            commandError("the command has no \"type\"", false);
            return nullptr;
        }
        const CommandRegistry::Kind* kind = typeIsText ? findKind(*type) : nullptr;
        if (!kind) {
            typeError(*type, typeIsText);
            return nullptr;
        }
        // From here on, messages made through `ctx` can name the command's kind.
        ctx.commandType = kind->name.c_str();
        // Registered for destruction before any field is read: a field that fails below leaves a
        // half-filled command, which the script must still destroy if its kind needs that.
        Command* command = kind->makeIn(script.Arena());
        if (kind->needsDestroy)
            script.DestroyWithScript(command, kind->destroy);
        // One bit for each field already met: the field at index 3 sets the bit with value 8, and
        // meeting it again finds that bit set and warns.
        std::uint64_t seen = 0;
        std::size_t hint = 0;
        const bool read = object.ForEachMember([&](std::string_view key, JsonValue value) {
            if (SameKey(key, "type"))
                return true;
            const int index = kind->FieldIndex(key, hint);
            // Offers the lookup the place after the last match, which suits objects that write
            // their fields in declared order: after field 2 the hint is 3.
            hint = static_cast<std::size_t>(index + 1);
            ctx.fieldName = key;
            if (index < 0) {
                warnUnknownField(*kind, key);
                return true;
            }
            const auto bit = std::uint64_t{1} << (index % 64);
            if (seen & bit)
                ctx.Warn("is given twice; the last one counts");
            seen |= bit;
            const FieldSpec& field = kind->fields[static_cast<std::size_t>(index)];
            // Set anew for each field, because refused() copies it into the error and should not
            // pick up what an earlier step left there.
            ctx.showValue = true;
            // A reader that refuses a value is expected to leave its message in ctx.error.
            // fieldError() turns that into a diagnostic and returns false, which ends the command.
            return field.read(field, value, command, ctx) || fieldError();
        });
        return read ? command : nullptr;
    }

    // The place is passed in rather than taken from `ctx`, which readCommands sets to the current
    // row only after the row's ID and list have been checked.
    ScriptDiagnostic rowDiagnostic(int position, int rowID, bool known) const {
        ScriptDiagnostic d;
        d.file = source;
        d.rowPosition = position;
        d.rowID = rowID;
        d.rowIDKnown = known;
        return d;
    }

    // The messages are made out of line, so that the loops reading every row and field stay small.
    [[gnu::cold, gnu::noinline]] bool rowError(int position, int rowID, bool known, std::string_view field,
                                               const char* text, bool showValue) {
        ScriptDiagnostic d = rowDiagnostic(position, rowID, known);
        if (!field.empty())
            d.field = {JsonPathStep::Key(field)};
        d.text = text;
        d.showValue = showValue;
        return fail(std::move(d));
    }

    [[gnu::cold, gnu::noinline]] void warnUnknownRowField(int position, int rowID, std::string_view key) {
        ScriptDiagnostic d = rowDiagnostic(position, rowID, true);
        d.severity = Severity::Warning;
        d.field = {JsonPathStep::Key(key)};
        d.text = "is not a field of a row; it is ignored" + didYouMean(key, {"ID", "commands"});
        d.atKey = true;
        diagnostics.push_back(std::move(d));
    }

    [[gnu::cold, gnu::noinline]] void warnUnknownField(const CommandRegistry::Kind& kind,
                                                       std::string_view key) {
        ctx.Warn("is not a field of " + kind.name + "; it is ignored" + didYouMean(key, fieldNames(kind)));
    }

    [[gnu::cold, gnu::noinline]] void typeError(std::string_view type, bool isText) {
        // Puts the error on the "type" member, since refused() takes its place from `ctx`.
        ctx.fieldName = "type";
        if (!isText) {
            ctx.error = "must be the name of a command kind";
        } else {
            // The views point into `names`, so it must stay alive until the message has been
            // built.
            std::vector<std::string> names = CommandRegistry::Names();
            std::vector<std::string_view> views(names.begin(), names.end());
            // The message already quotes the name, so the value is not shown a second time.
            ctx.showValue = false;
            ctx.error = "names no command kind: \"" + std::string(type) + "\"" + didYouMean(type, views);
        }
        fail(refused());
    }

    [[gnu::cold, gnu::noinline]] bool fieldError() { return fail(refused()); }

    [[gnu::cold, gnu::noinline]] bool commandError(const char* text, bool showValue) {
        ctx.error = text;
        ctx.showValue = showValue;
        return fail(refusedNoField());
    }

    ScriptDiagnostic at(std::vector<JsonPathStep> field, std::string text, bool showValue = false) const {
        ScriptDiagnostic d;
        d.file = source;
        d.field = std::move(field);
        d.text = std::move(text);
        d.showValue = showValue;
        return d;
    }

    // The error of the value a reader refused, at the value itself.
    ScriptDiagnostic refused() {
        ScriptDiagnostic d = ctx.Here(Severity::Error, ctx.error);
        d.showValue = ctx.showValue;
        return d;
    }

    // The same for a command as a whole.
    ScriptDiagnostic refusedNoField() {
        // With no field and an empty path, the place made from `ctx` is the command itself.
        ctx.fieldName = {};
        ctx.path.clear();
        ScriptDiagnostic d = ctx.Here(Severity::Error, ctx.error);
        d.showValue = ctx.showValue;
        return d;
    }

    // Returns false so that callers can write `return fail(...)`. That false travels up through
    // the enclosing loops and stops the reading, so a script yields one error from here at most.
    bool fail(ScriptDiagnostic d) {
        d.severity = Severity::Error;
        diagnostics.push_back(std::move(d));
        failed = true;
        return false;
    }

    DialogueScript& script;
    const std::string& source;
    std::vector<ScriptDiagnostic>& diagnostics;
    // Carries the current row, command and field to the field readers, and their error text back.
    ReadContext ctx;
    std::array<const CommandRegistry::Kind*, 8> recentKinds{};
    std::size_t nextRecent = 0;
    bool failed = false;
};

// Makes room in the parser for a text of `length` bytes. Its document is laid out in buffers several
// times the text's size and touched once from end to end; for a long chapter, huge pages spare most of
// the page faults of a first load. Chapters as written are far below the bound and never ask for them.
void growParser(simdjson::dom::parser& parser, std::size_t length) {
    constexpr std::size_t kHugePagesFromBytes = 1024 * 1024;
    // A failed allocation is not reported here; the parse that follows returns its own error.
    if (length < kHugePagesFromBytes || parser.doc.capacity() >= length ||
        parser.doc.allocate(length) != simdjson::SUCCESS)
        return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto advise = [](const void* start, std::size_t bytes) {
        // madvise needs a page-aligned start, so the range shrinks to the whole pages inside it.
        // With 4096-byte pages, 10,000 bytes from address 5000 become the one page from 8192 to
        // 12288. A range without a whole page is skipped. The call is a hint, so its result does
        // not matter.
        const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
        const auto last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    };
    // The sizes the document gives its tape and its string buffer, at least.
    advise(parser.doc.tape.get(), (length + 3) * sizeof(std::uint64_t));
    // For a text of 1,200,000 bytes this covers 2,000,000 bytes, after 9,600,024 for the tape.
    advise(parser.doc.string_buf.get(), 5 * length / 3);
}

ScriptDiagnostic fileError(const std::string& source, std::string text) {
    ScriptDiagnostic d;
    d.file = source;
    d.text = std::move(text);
    return d;
}

}  // namespace

ScriptReadResult ScriptLoader::Read(std::string_view json, const std::string& source,
                                    std::vector<PendingScriptRef>* refs) {
    // Nothing is known about the memory behind a view, so its capacity is given as its size and
    // the parser works on a padded copy.
    return read(json.data(), json.size(), json.size(), source, refs);
}

ScriptReadResult ScriptLoader::Read(const std::string& json, const std::string& source,
                                    std::vector<PendingScriptRef>* refs) {
    return read(json.data(), json.size(), json.capacity(), source, refs);
}

ScriptReadResult ScriptLoader::read(const char* data, std::size_t size, std::size_t capacity,
                                    const std::string& source, std::vector<PendingScriptRef>* refs) {
    ScriptReadResult result;
    const std::string_view text(data, size);
    // Checked before parsing, so an oversized text does not grow the thread's parser, which would
    // keep that memory.
    if (size > kLargestScriptBytes) {
        result.diagnostics.push_back(fileError(source, "is " + std::to_string(size) +
                                                           " bytes long; a script may be at most " +
                                                           std::to_string(kLargestScriptBytes) + " bytes"));
        return result;
    }
    // A byte-order mark is not part of the JSON; offsets in messages still count it.
    const std::size_t skip =
        text.starts_with(engine::kUtf8ByteOrderMark) ? engine::kUtf8ByteOrderMark.size() : 0;

    // Kept for the thread so that its buffers are reused. The document lives in it and is replaced
    // by the next parse on the same thread, so the walk over it must be finished before another
    // script is read.
    static thread_local simdjson::dom::parser parser;
    growParser(parser, size - skip);
    simdjson::dom::element root;
    // Skipping the byte-order mark moves the start but not the end, so the room behind the text is
    // still counted from `size`. Without enough of it, the last argument of parse() asks the
    // parser to copy the text.
    const bool padded = capacity >= size + simdjson::SIMDJSON_PADDING;
    if (auto error = parser.parse(data + skip, size - skip, !padded).get(root)) {
        ScriptDiagnostic d = fileError(source, "");
        // A second scan, made only after a failure, looks for the fault's position and a clearer
        // message. If it finds nothing, the parser's own message is used without a line or column.
        if (auto fault = engine::FindJsonFault(text)) {
            const engine::TextPosition position = engine::JsonLocator(text).Position(fault->offset);
            d.line = position.line;
            d.column = position.column;
            d.text = "not valid JSON: " + fault->message;
        } else {
            d.text = std::string("not valid JSON: ") + simdjson::error_message(error);
        }
        result.diagnostics.push_back(std::move(d));
        return result;
    }

    auto script = std::make_unique<DialogueScript>();
    Reader reader(*script, source, result.diagnostics, refs);
    // The result can be ignored because Failed() tells the same afterwards.
    reader.Root(JsonValue::Root(parser.doc));
    // Runs after failures too, so warnings gathered before an error also get their line and
    // column.
    PlaceDiagnostics(result.diagnostics, text);
    // A failed script is destroyed on return along with the commands made so far. References
    // collected from it should be used only when `script` is set, as loadOne does.
    if (!reader.Failed())
        result.script = std::move(script);
    return result;
}

bool IsPlainScriptName(std::string_view name) {
    // Refusing a leading dot rules out ".." and hidden files, and a slash is not among the letters
    // allowed below. So "chapter_2.json" passes and "../intro" does not.
    if (name.empty() || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

namespace {

// Texts read before, kept for the next read so that it reuses their memory.
std::vector<std::string>& spareTexts() {
    // One list for each thread, so no lock is needed.
    static thread_local std::vector<std::string> spare;
    return spare;
}

}  // namespace

void RecycleScriptText(std::string&& text) {
    // More than one is useful because loadOne still holds a script's text while it loads the
    // scripts that one refers to.
    constexpr std::size_t kMostSpares = 2;
    auto& spare = spareTexts();
    // The size bound keeps an unusually large buffer from staying with the thread. A text that is
    // not kept is not moved from either, so it is freed with the caller's string.
    if (spare.size() < kMostSpares &&
        text.capacity() <= ScriptLoader::kLargestScriptBytes + simdjson::SIMDJSON_PADDING)
        spare.push_back(std::move(text));
}

// The text comes with its old size and contents, so a caller must resize and overwrite it.
std::string TakeSpareScriptText() {
    std::string text;
    if (auto& spare = spareTexts(); !spare.empty()) {
        text = std::move(spare.back());
        spare.pop_back();
    }
    return text;
}

ScriptText::ScriptText(ScriptText&& other) noexcept
    : text(std::move(other.text)), mapped(other.mapped), size(other.size), mappedBytes(other.mappedBytes) {
    // Ownership of the mapping moves with the pointer; if both objects kept it, both destructors
    // would unmap the same pages.
    other.mapped = nullptr;
}

ScriptText& ScriptText::operator=(ScriptText&& other) noexcept {
    if (this != &other) {
        // Releases this object's own mapping and string, then builds it again in place. The move
        // constructor is noexcept, so nothing can fail between the two steps, and the check above
        // keeps an object from destroying itself before it is moved.
        this->~ScriptText();
        new (this) ScriptText(std::move(other));
    }
    return *this;
}

ScriptText::~ScriptText() {
    // Unmaps the length that was mapped, which is rounded up to whole pages and so larger than the
    // text.
    if (mapped)
        munmap(const_cast<char*>(mapped), mappedBytes);
}

std::optional<ScriptText> ScriptText::Map(int fd, std::size_t size) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The parser reads up to its padding past the end: the zeros that fill the last page serve, unless
    // the text ends too close to the page's end.
    const std::size_t tail = size % page;
    // With 4096-byte pages, a file of 10,000 bytes has a tail of 1808 and leaves 2288 zero bytes,
    // and 12,288 bytes are mapped. A tail of 0 means the text fills its last page, with no zeros
    // behind it to read, and an empty file cannot be mapped at all.
    if (size == 0 || tail == 0 || page - tail < simdjson::SIMDJSON_PADDING)
        return std::nullopt;
    const std::size_t bytes = size - tail + page;
    // MAP_POPULATE brings the pages in at once instead of by a fault on each first touch. The
    // mapping stays valid after the caller closes `fd`.
    void* at = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED)
        return std::nullopt;
    ScriptText text;
    text.mapped = static_cast<const char*>(at);
    text.size = size;
    text.mappedBytes = bytes;
    return text;
}

void RecycleScriptText(ScriptText&& text) {
    // TakeString hands over just the string; a mapping stays with the ScriptText and is released
    // by its destructor.
    if (std::string owned = text.TakeString(); owned.capacity() > 0)
        RecycleScriptText(std::move(owned));
}

std::optional<ScriptText> ReadScriptFile(const std::string& path, std::string& error,
                                         std::size_t largestBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be opened";
        return std::nullopt;
    }
    // Closes the file on each way out of the function, the early returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // A directory can be opened for reading, so the file type is checked here, before its size is
    // relied on.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot be read";
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > largestBytes) {
        error = "is " + std::to_string(size) + " bytes long; a script may be at most " +
                std::to_string(largestBytes) + " bytes";
        return std::nullopt;
    }
    if (auto mapped = ScriptText::Map(fd, size))
        return mapped;
    std::string text = TakeSpareScriptText();
    // Room for the parser's padding lets it read the text in place. A spare text keeps its old size, so
    // that resizing it does not clear memory that is about to be overwritten anyway.
    if (text.capacity() < size + simdjson::SIMDJSON_PADDING) {
        // Lets go of the small buffer before reserving the larger one, so the two are not held
        // together and the old contents are not copied over.
        text = std::string();
        text.reserve(size + simdjson::SIMDJSON_PADDING);
    }
    text.resize(size);
    std::size_t done = 0;
    // read() may return fewer bytes than asked for, so it is repeated from where it stopped. An
    // interrupted call is tried again, while a return of 0 before `size` is reached means the file
    // has become shorter and counts as a failure.
    while (done < size) {
        const ssize_t got = ::read(fd, text.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = "cannot be read";
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return ScriptText(std::move(text));
}

ScriptLibrary::ScriptLibrary(Reader reader) : reader(std::move(reader)) {}

ScriptLibrary ScriptLibrary::FromFolder(std::string folder) {
    // The folder is captured by value, and both the reader and the display name get a copy of this
    // function, so messages show the path that was opened.
    auto pathOf = [folder](const std::string& name) {
        return folder + "/" + (name.ends_with(".json") ? name : name + ".json");
    };
    ScriptLibrary library([pathOf](const std::string& name) -> std::optional<ScriptText> {
        std::string error;
        return ReadScriptFile(pathOf(name), error);
    });
    library.SetDisplayName(pathOf);
    return library;
}

namespace {

std::string canonicalName(const std::string& name) {
    // Makes "intro" and "intro.json" the same key, so that a script named both ways is loaded
    // once. The 5 is the length of ".json".
    return name.ends_with(".json") ? name.substr(0, name.size() - 5) : name;
}

}  // namespace

DialogueScript* ScriptLibrary::Find(const std::string& name) const {
    auto it = scripts.find(canonicalName(name));
    return it == scripts.end() ? nullptr : it->second.get();
}

DialogueScript* ScriptLibrary::Load(const std::string& name) {
    // Names what this call adds to the library. Scripts from earlier calls are not in it, so they
    // survive a failure here.
    std::vector<std::string> loadedNow;
    DialogueScript* script = loadOne(canonicalName(name), loadedNow);
    // A failure anywhere takes back every script this call loaded, so none points at a dropped one.
    if (!script)
        for (auto& n : loadedNow)
            scripts.erase(n);
    return script;
}

void ScriptLibrary::report(const ScriptDiagnostic& diagnostic) const {
    if (sink)
        sink(diagnostic);
    else
        LogDiagnostics({diagnostic});
}

DialogueScript* ScriptLibrary::loadOne(const std::string& name, std::vector<std::string>& loadedNow) {
    // This also ends cycles: when A refers to B and B back to A, the second request for A finds it
    // registered, although its own references are still being resolved.
    if (auto* found = Find(name))
        return found;
    const std::string file = displayName ? displayName(name) : name + ".json";
    std::optional<ScriptText> text = reader(name);
    if (!text) {
        report(fileError(file, "no such script"));
        return nullptr;
    }
    std::vector<PendingScriptRef> refs;
    ScriptReadResult read = ScriptLoader::Read(*text, file, &refs);
    std::vector<ScriptDiagnostic>& diagnostics = read.diagnostics;
    // The lint needs a complete script, so it runs only when reading succeeded. Its findings are
    // reported with the others but do not undo the load, even when they are errors.
    if (read.script) {
        LintOptions options = lintOptions;
        options.file = file;
        std::vector<ScriptDiagnostic> found = ScriptLint::Run(*read.script, options);
        PlaceDiagnostics(found, text->View());
        diagnostics.insert(diagnostics.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
    }
    for (const ScriptDiagnostic& d : diagnostics)
        report(d);
    if (!read.script) {
        RecycleScriptText(std::move(*text));
        return nullptr;
    }
    // Registered before its references are followed, so scripts may refer to each other in a cycle.
    DialogueScript* script = read.script.get();
    scripts.emplace(name, std::move(read.script));
    loadedNow.push_back(name);
    std::vector<ScriptDiagnostic> refErrors;
    for (auto& pending : refs) {
        // The suffix is removed before the check, so a reference to just ".json" becomes an empty
        // name and is refused.
        const std::string target = canonicalName(std::string(pending.ref->name));
        DialogueScript* resolved = nullptr;
        if (!IsPlainScriptName(target)) {
            pending.place.text = "names the script \"" + std::string(pending.ref->name) +
                                 "\", which is not a plain script name (a file name of the same folder)";
        } else {
            // A script that fails has already reported its own error in this call; the message
            // below adds which reference led to it.
            resolved = loadOne(target, loadedNow);
            if (!resolved)
                pending.place.text =
                    "names the script \"" + std::string(pending.ref->name) + "\", which does not load";
        }
        if (!resolved) {
            refErrors.push_back(std::move(pending.place));
            // One failed reference fails the whole load, so the rest are not tried. Each caller up
            // the chain stops in the same way, and Load then removes the scripts registered so
            // far.
            break;
        }
        pending.ref->script = resolved;
    }
    if (!refErrors.empty()) {
        // The text is still needed here, which is why it is recycled only after this block.
        PlaceDiagnostics(refErrors, text->View());
        report(refErrors.front());
        script = nullptr;
    }
    RecycleScriptText(std::move(*text));
    return script;
}
