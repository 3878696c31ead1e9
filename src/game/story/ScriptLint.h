#pragma once
// The lint pass: checks a loaded script for what would play wrong without failing, apart from playing
// it. Its rules sit beside what they check: a command kind registers rules for its own commands with
// REGISTER_COMMAND (or, from elsewhere, CommandRegistry::AddRule), and rules about a whole script
// register with AddScriptRule. It returns diagnostics naming the row, the command and the field;
// PlaceDiagnostics gives them their lines and columns from the script's text.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/JsonText.h"
#include "game/story/ScriptDiagnostic.h"

class Command;
class CommandBlock;
class DialogueScript;

struct LintOptions {
    std::string file;  // the name diagnostics give the script
};

// What a rule sees and how it reports: the script, the row and command being checked, and the options.
struct LintContext {
    const DialogueScript& script;
    const LintOptions& options;
    std::vector<ScriptDiagnostic>& diagnostics;
    int rowPosition = -1;   // the row being checked, or -1
    int commandIndex = -1;  // the command being checked, or -1

    const CommandBlock* Row() const;
    bool IsLastRow() const;
    // A warning at the current row and command (when there is one), at a field given as a path of steps
    // ("jumpMaps", 0, "DesID"), or at the row or command itself with no field.
    void Warn(std::string text, std::vector<engine::JsonPathStep> field = {});
    void Error(std::string text, std::vector<engine::JsonPathStep> field = {});
    void Report(Severity severity, std::string text, std::vector<engine::JsonPathStep> field);
};

// A rule about a whole script; it walks the rows itself and sets the row it reports on.
using ScriptRule = void (*)(LintContext& lint);
bool AddScriptRule(ScriptRule rule);

// Runs every rule over the script. The diagnostics are not placed yet.
std::vector<ScriptDiagnostic> LintScript(const DialogueScript& script, const LintOptions& options = {});

// The text steps of a field path, for rules: FieldPath("jumpMaps", 0, "DesID").
template <class... Steps>
std::vector<engine::JsonPathStep> FieldPath(Steps... steps) {
    std::vector<engine::JsonPathStep> path;
    auto add = [&](auto step) {
        if constexpr (std::is_integral_v<decltype(step)>)
            path.push_back(engine::JsonPathStep::Element(static_cast<int>(step)));
        else
            path.push_back(engine::JsonPathStep::Key(step));
    };
    (add(steps), ...);
    return path;
}
