/*
 * Runs registered checks over a loaded script and collects what they report. Rules enter two
 * static tables through the Register functions; Run first calls the script-wide ones, then walks
 * rows and commands in order and calls the rules of each command's kind. One LintContext goes
 * through the whole pass: Run moves its row and command position and rules report through it, so a
 * message lands on whatever was entered last. The pass leaves lines and columns at 0.
 */
#include "game/story/ScriptLint.h"

#include <array>
#include <charconv>
#include <map>
#include <span>

#include "game/story/CommandRegistry.h"
#include "game/story/DialogueScript.h"

namespace {

// Built on first use, because other source files register rules while their own statics are
// initialised, in no fixed order between files. The transparent comparison lets a lookup take a
// string_view without making a string.
std::map<std::string, std::vector<ScriptLint::Rule>, std::less<>>& rules() {
    static std::map<std::string, std::vector<ScriptLint::Rule>, std::less<>> table;
    return table;
}

std::vector<ScriptLint::ScriptRule>& scriptRules() {
    static std::vector<ScriptLint::ScriptRule> list;
    return list;
}

// The kind and rules of a command, remembered by its type name's address: a kind names itself with
// one literal, so the pass looks each kind up once.
class KindCache {
public:
    struct Entry {
        const char* type = nullptr;
        const CommandRegistry::Kind* kind = nullptr;
        const std::vector<ScriptLint::Rule>* rules = nullptr;
    };

    const Entry& Of(const Command& command) {
        const char* type = command.TypeName();
        for (auto& entry : entries)
            if (entry.type == type)
                return entry;
        // The 16 slots are refilled in turn, so a 17th kind takes the first one's slot. The
        // returned reference therefore holds good until a later call reuses its slot.
        Entry& entry = entries[next];
        next = (next + 1) % entries.size();
        entry.type = type;
        entry.kind = CommandRegistry::Find(type);
        auto found = rules().find(std::string_view(type));
        entry.rules = found == rules().end() ? nullptr : &found->second;
        return entry;
    }

private:
    std::array<Entry, 16> entries;
    std::size_t next = 0;
};

void checkHasRows(LintContext& lint) {
    if (lint.Script().Count() == 0)
        lint.Warning("holds no rows: the script loads, and then nothing ever happens", "commandBlocks");
}

void checkDuplicateIDs(LintContext& lint) {
    const DialogueScript& script = lint.Script();
    for (int position = 0; position < script.Count(); ++position) {
        // The lookup gives one position per ID, and a row it does not lead to is a duplicate: with
        // IDs 10, 20, 10, where 10 leads to position 0, the row at position 2 is reported.
        const int first = script.GetIndexByID(script.Item(position)->ID);
        if (first == position)
            continue;
        lint.enterRow(position);
        lint.Error("is already used by the row at position " + std::to_string(first) +
                       "; jumps to it never reach this row",
                   "ID");
    }
}

[[maybe_unused]] const bool registered =
    ScriptLint::RegisterScriptRule(&checkHasRows) && ScriptLint::RegisterScriptRule(&checkDuplicateIDs);

}  // namespace

std::vector<std::string_view> AssetExtensions(AssetKind kind) {
    switch (kind) {
        case AssetKind::Picture:
            return {".png"};
        case AssetKind::Sound:
            return {".ogg", ".wav"};
        case AssetKind::Figure:
            return {".figure.json"};
        case AssetKind::Clip:
            return {".anim.json"};
    }
    return {};
}

std::string_view AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Picture:
            return "picture";
        case AssetKind::Sound:
            return "sound";
        case AssetKind::Figure:
            return "figure";
        case AssetKind::Clip:
            return "camera clip";
    }
    return "asset";
}

std::vector<engine::JsonPathStep> ParseFieldPath(std::string_view field) {
    std::vector<engine::JsonPathStep> path;
    std::size_t at = 0;
    while (at < field.size()) {
        if (field[at] == '.') {
            ++at;
            continue;
        }
        if (field[at] == '[') {
            const std::size_t close = field.find(']', at);
            int index = 0;
            // Without digits the index stays 0, and a missing bracket takes in the rest of the
            // text. In "jumpMaps[0].DesID" the bracket closes at 10, reading goes on at 11, the
            // dot is skipped and "DesID" becomes the last key.
            std::from_chars(field.data() + at + 1,
                            field.data() + (close == std::string_view::npos ? field.size() : close), index);
            path.push_back(engine::JsonPathStep::Element(index));
            at = close == std::string_view::npos ? field.size() : close + 1;
            continue;
        }
        const std::size_t end = field.find_first_of(".[", at);
        path.push_back(engine::JsonPathStep::Key(field.substr(at, end - at)));
        at = end == std::string_view::npos ? field.size() : end;
    }
    return path;
}

// Both are kept as references and must outlive the context.
LintContext::LintContext(const DialogueScript& script, const LintOptions& options)
    : script(script), options(options) {}

const CommandBlock* LintContext::Row() const {
    return script.Item(position);
}

bool LintContext::IsLastRow() const {
    // The lower bound matters for an empty script: outside the rows position is -1, which equals
    // Count() - 1 when there are no rows.
    return position >= 0 && position == script.Count() - 1;
}

void LintContext::Error(std::string text, std::string_view field) {
    Report(Severity::Error, std::move(text), ParseFieldPath(field));
}

void LintContext::Warning(std::string text, std::string_view field) {
    Report(Severity::Warning, std::move(text), ParseFieldPath(field));
}

void LintContext::Report(Severity severity, std::string text, std::vector<engine::JsonPathStep> field) {
    ScriptDiagnostic d;
    d.severity = severity;
    d.file = options.file;
    if (const CommandBlock* row = Row()) {
        d.rowPosition = position;
        d.rowID = row->ID;
        d.rowIDKnown = true;
        if (commandIndex >= 0 && static_cast<std::size_t>(commandIndex) < row->commands.size()) {
            d.commandIndex = commandIndex;
            d.commandType = row->commands[static_cast<std::size_t>(commandIndex)]->TypeName();
        }
    }
    d.field = std::move(field);
    d.text = std::move(text);
    diagnostics.push_back(std::move(d));
}

void LintContext::RequireAsset(AssetKind kind, std::string_view name, std::string_view field) {
    const AssetHolder& assets = options.assets;
    // An empty holds function means no checking and must be tested before the call, as calling one
    // throws.
    if (name.empty() || !assets.holds || assets.holds(kind, name))
        return;
    // With a field the printed text starts with its name, so the message goes on with a verb;
    // without one it must stand as a sentence.
    if (field.empty())
        Error(std::string(AssetKindName(kind)) + " '" + std::string(name) + "' is not in " + assets.where);
    else
        Error("names the " + std::string(AssetKindName(kind)) + " '" + std::string(name) +
                  "', which is not in " + assets.where,
              field);
}

void LintContext::RequireKnown(std::string_view kind, std::string_view name, std::string_view field,
                               std::string_view consequence) {
    auto table = options.assets.tables.find(kind);
    // Unlike in RequireAsset, an empty name is not passed over here: it is an error unless the
    // table lists it.
    if (table == options.assets.tables.end() || table->second.names.contains(name))
        return;
    std::string known;
    constexpr std::size_t kListed = 8;
    std::size_t listed = 0;
    for (const std::string& each : table->second.names) {
        if (listed++ == kListed) {
            known += ", ...";
            break;
        }
        known += (known.empty() ? "" : ", ") + each;
    }
    Error("names '" + std::string(name) + "', which is no " + std::string(kind) + " of " +
              table->second.where + (known.empty() ? "" : " (" + known + ")") + "; " +
              std::string(consequence),
          field);
}

void LintContext::CheckJumpTarget(int target, std::string_view field) {
    // -1 is how scripts write "no jump".
    if (target == -1)
        return;
    if (target < 0)
        Warning("jumps to row " + std::to_string(target) + ", but a jump to a negative row ID is never taken",
                field);
    else if (script.GetIndexByID(target) < 0)
        Warning(
            "jumps to row " + std::to_string(target) + ", which no row has; play goes on with the next row",
            field);
}

void LintContext::enterRow(int at) {
    position = at;
    commandIndex = -1;
    // The flag belongs to one row; left set, it would silence the warning about the next.
    rowEnded = false;
}

void LintContext::enterCommand(int index) {
    commandIndex = index;
}

bool ScriptLint::Register(std::string kind, Rule rule) {
    // An empty std::function would throw once Run called it.
    if (!rule)
        return false;
    rules()[std::move(kind)].push_back(std::move(rule));
    return true;
}

bool ScriptLint::RegisterScriptRule(ScriptRule rule) {
    if (!rule)
        return false;
    scriptRules().push_back(rule);
    return true;
}

std::vector<LintDiagnostic> ScriptLint::Run(const DialogueScript& script, const std::string& file,
                                            const AssetHolder& assets) {
    // The temporary options live until Run returns, which is as long as the context needs them.
    return Run(script, LintOptions{file, assets});
}

std::vector<LintDiagnostic> ScriptLint::Run(const DialogueScript& script, const LintOptions& options) {
    LintContext lint(script, options);
    for (ScriptRule rule : scriptRules()) {
        // A script-wide rule may have walked the rows, as checkDuplicateIDs does, so each one
        // starts again outside them.
        lint.enterRow(-1);
        rule(lint);
    }
    KindCache kinds;
    const int count = script.Count();
    for (int position = 0; position < count; ++position) {
        const CommandBlock* row = script.Item(position);
        lint.enterRow(position);
        bool ended = false;
        for (std::size_t i = 0; i < row->commands.size(); ++i) {
            const Command& command = *row->commands[i];
            const KindCache::Entry& entry = kinds.Of(command);
            // Noted before commands without rules are skipped, since a kind may end its row and
            // have no rules at all.
            ended = ended || (entry.kind && entry.kind->endsRow);
            if (!entry.rules)
                continue;
            lint.enterCommand(static_cast<int>(i));
            for (const Rule& rule : *entry.rules)
                rule(command, lint);
        }
        // Back to the row as a whole, or the warning would name the last command checked. The last
        // row is exempt, having no next row to hold up.
        lint.enterCommand(-1);
        if (!ended && !lint.rowWasEnded() && position + 1 < count)
            lint.Warning(
                "nothing ends this row (no LineEndCommand or PlayDialogueCommand); play waits here for ever");
    }
    // A member is not moved out by a plain return; without std::move the list would be copied.
    return std::move(lint.diagnostics);
}
