#include "game/story/ScriptLint.h"

#include <map>

#include "game/story/DialogueScript.h"

namespace {

std::map<std::string, std::vector<ScriptLint::Rule>, std::less<>>& rules() {
    static std::map<std::string, std::vector<ScriptLint::Rule>, std::less<>> table;
    return table;
}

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

std::string LintDiagnostic::ToString() const {
    std::string line = file + ": ";
    if (position >= 0) {
        line += "row " + std::to_string(rowID) + " (position " + std::to_string(position) + ")";
        if (commandIndex >= 0)
            line += ", command " + std::to_string(commandIndex) + " (" + commandType + ")";
        line += ": ";
    }
    return line + (severity == LintSeverity::Error ? "error: " : "warning: ") + text;
}

LintContext::LintContext(const DialogueScript& script, std::string file, const AssetHolder& assets)
    : script(script), file(std::move(file)), assets(assets) {}

void LintContext::add(LintSeverity severity, std::string text) {
    diagnostics.push_back({severity, file, rowID, position, commandIndex, commandType, std::move(text)});
}

void LintContext::Error(std::string text) {
    add(LintSeverity::Error, std::move(text));
}

void LintContext::Warning(std::string text) {
    add(LintSeverity::Warning, std::move(text));
}

void LintContext::RequireAsset(AssetKind kind, std::string_view name) {
    if (name.empty() || !assets.holds || assets.holds(kind, name))
        return;
    Error(std::string(AssetKindName(kind)) + " '" + std::string(name) + "' is not in " + assets.where);
}

void LintContext::CheckJumpTarget(int target, std::string_view field) {
    // -1 is how scripts write "no jump".
    if (target == -1 || script.GetIndexByID(target) >= 0)
        return;
    Warning(std::string(field) + " jumps to row " + std::to_string(target) +
            ", which no row has; play goes on with the next row");
}

void LintContext::enterRow(int id, int at) {
    rowID = id;
    position = at;
    commandIndex = -1;
    commandType.clear();
    rowEnded = false;
}

void LintContext::enterCommand(int index, std::string type) {
    commandIndex = index;
    commandType = std::move(type);
}

bool ScriptLint::Register(std::string kind, Rule rule) {
    rules()[std::move(kind)].push_back(std::move(rule));
    return true;
}

std::vector<LintDiagnostic> ScriptLint::Run(const DialogueScript& script, const std::string& file,
                                            const AssetHolder& assets) {
    LintContext lint(script, file, assets);
    const auto& rows = script.commandBlocks();
    for (int position = 0; position < static_cast<int>(rows.size()); ++position) {
        const CommandBlock& row = *rows[static_cast<std::size_t>(position)];
        lint.enterRow(row.ID, position);
        const int first = script.GetIndexByID(row.ID);
        if (first != position)
            lint.Error("row ID " + std::to_string(row.ID) + " is already used at position " +
                       std::to_string(first) + "; jumps to it never reach this row");
        for (std::size_t i = 0; i < row.commands.size(); ++i) {
            const Command& command = *row.commands[i];
            lint.enterCommand(static_cast<int>(i), command.TypeName());
            if (auto found = rules().find(std::string_view(command.TypeName())); found != rules().end())
                for (auto& rule : found->second)
                    rule(command, lint);
        }
        lint.enterCommand(-1, "");
        if (!lint.rowWasEnded() && position + 1 < static_cast<int>(rows.size()))
            lint.Warning(
                "nothing ends this row (no LineEndCommand or PlayDialogueCommand); play waits here for ever");
    }
    return std::move(lint.diagnostics);
}
