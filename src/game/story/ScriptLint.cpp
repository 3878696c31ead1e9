#include "game/story/ScriptLint.h"

#include <array>
#include <span>

#include "game/story/CommandRegistry.h"
#include "game/story/DialogueScript.h"

namespace {

std::vector<ScriptRule>& scriptRules() {
    static std::vector<ScriptRule> rules;
    return rules;
}

// The kind of a command, remembered by its type name's address: kinds name themselves with one literal.
class KindCache {
public:
    struct Entry {
        const char* type = nullptr;
        const CommandRegistry::Kind* kind = nullptr;
        std::span<const CommandRule> extraRules;
    };

    const Entry& Of(const Command& command) {
        const char* type = command.TypeName();
        for (auto& entry : entries)
            if (entry.type == type)
                return entry;
        const CommandRegistry::Kind* kind = CommandRegistry::Find(type);
        Entry& entry = entries[next];
        entry = {type, kind, kind ? CommandRegistry::ExtraRules(kind->name) : std::span<const CommandRule>{}};
        next = (next + 1) % entries.size();
        return entry;
    }

private:
    std::array<Entry, 16> entries;
    std::size_t next = 0;
};

// Rows that nothing ends keep playback at them for good, unless they are the last.
void checkRowEnds(LintContext& lint) {
    KindCache kinds;
    const int last = lint.script.Count() - 1;
    for (int position = 0; position < last; ++position) {
        const CommandBlock* row = lint.script.Item(position);
        bool ends = false;
        for (Command* command : row->commands) {
            const CommandRegistry::Kind* kind = kinds.Of(*command).kind;
            if (kind && kind->endsRow) {
                ends = true;
                break;
            }
        }
        if (ends)
            continue;
        lint.rowPosition = position;
        lint.commandIndex = -1;
        lint.Warn(
            "nothing ends this row (it has no LineEndCommand or other command that ends a row), so "
            "playback stays at it for good");
    }
    lint.rowPosition = -1;
}

void checkHasRows(LintContext& lint) {
    if (lint.script.Count() == 0)
        lint.Warn("the script has no rows: it loads, and then nothing ever happens",
                  FieldPath("commandBlocks"));
}

[[maybe_unused]] const bool registered = AddScriptRule(&checkHasRows) && AddScriptRule(&checkRowEnds);

}  // namespace

const CommandBlock* LintContext::Row() const {
    return script.Item(rowPosition);
}

bool LintContext::IsLastRow() const {
    return rowPosition >= 0 && rowPosition == script.Count() - 1;
}

void LintContext::Warn(std::string text, std::vector<engine::JsonPathStep> field) {
    Report(Severity::Warning, std::move(text), std::move(field));
}

void LintContext::Error(std::string text, std::vector<engine::JsonPathStep> field) {
    Report(Severity::Error, std::move(text), std::move(field));
}

void LintContext::Report(Severity severity, std::string text, std::vector<engine::JsonPathStep> field) {
    ScriptDiagnostic d;
    d.severity = severity;
    d.file = options.file;
    if (const CommandBlock* row = Row()) {
        d.rowPosition = rowPosition;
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

bool AddScriptRule(ScriptRule rule) {
    if (!rule)
        return false;
    scriptRules().push_back(rule);
    return true;
}

std::vector<ScriptDiagnostic> LintScript(const DialogueScript& script, const LintOptions& options) {
    std::vector<ScriptDiagnostic> diagnostics;
    LintContext lint{script, options, diagnostics};
    for (ScriptRule rule : scriptRules()) {
        rule(lint);
        lint.rowPosition = -1;
        lint.commandIndex = -1;
    }
    KindCache kinds;
    for (int position = 0; position < script.Count(); ++position) {
        const CommandBlock* row = script.Item(position);
        lint.rowPosition = position;
        for (std::size_t index = 0; index < row->commands.size(); ++index) {
            const Command& command = *row->commands[index];
            const KindCache::Entry& entry = kinds.Of(command);
            if (!entry.kind)
                continue;
            lint.commandIndex = static_cast<int>(index);
            for (CommandRule rule : entry.kind->rules)
                rule(command, lint);
            for (CommandRule rule : entry.extraRules)
                rule(command, lint);
        }
        lint.commandIndex = -1;
    }
    return diagnostics;
}
