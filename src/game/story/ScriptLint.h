#pragma once
// The lint pass over a loaded script, apart from playing it: what loads but plays wrong or breaks a
// chapter's content. Each command kind registers its rules beside its REGISTER_COMMAND with
// REGISTER_LINT (asset names it needs, jump targets); kinds that end their row say so in their
// registration. The script-wide rules (no rows, duplicate row IDs, rows that nothing ends) live here,
// and more can be added with ScriptLint::RegisterScriptRule. It reports; it changes nothing. Its
// diagnostics name the row, the command and the field; PlaceDiagnostics gives them lines and columns
// from the script's text.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/JsonText.h"
#include "game/story/ScriptDiagnostic.h"

class Command;
class CommandBlock;
class DialogueScript;

enum class AssetKind { Picture, Sound, Figure, Clip };

// The extensions an asset of a kind is stored under, in lookup order.
std::vector<std::string_view> AssetExtensions(AssetKind kind);
std::string_view AssetKindName(AssetKind kind);

using LintSeverity = Severity;
using LintDiagnostic = ScriptDiagnostic;

// The names one of the content's tables defines, and where that table comes from for messages.
struct KnownNames {
    std::set<std::string, std::less<>> names;
    std::string where;  // "the figures of the archive 'book/bk1_ch1' or its dependencies"
};

// Whether the content a script ships with holds an asset; `where` names that content in messages.
// It may also carry the tables of the script's book, by the kind of name they define ("character",
// "CG", "affinity key").
struct AssetHolder {
    std::function<bool(AssetKind, std::string_view name)> holds;  // empty: assets are not checked
    std::string where;  // "the archive 'book/bk0_ch1' or its dependencies"
    std::map<std::string, KnownNames, std::less<>> tables;
};

struct LintOptions {
    std::string file;  // the name diagnostics give the script
    AssetHolder assets;
};

// A field path written as text, "jumpMaps[0].DesID", as steps.
std::vector<engine::JsonPathStep> ParseFieldPath(std::string_view field);

// What a rule sees and how it reports: the script, the row and command being checked, the options.
class LintContext {
public:
    LintContext(const DialogueScript& script, const LintOptions& options);

    const DialogueScript& Script() const { return script; }
    const LintOptions& Options() const { return options; }
    // The row being checked (nullptr for a rule about the whole script) and whether it is the last.
    const CommandBlock* Row() const;
    bool IsLastRow() const;

    // At the current row and command, and at `field` ("jumpMaps[0].DesID") when one is named.
    void Error(std::string text, std::string_view field = {});
    void Warning(std::string text, std::string_view field = {});
    void Report(Severity severity, std::string text, std::vector<engine::JsonPathStep> field);
    // An error when the content does not hold the asset; the empty name is no asset.
    void RequireAsset(AssetKind kind, std::string_view name, std::string_view field = {});
    // An error when the content has a table of that kind and it does not list the name; `consequence`
    // says what goes wrong in play ("the like effect never shows").
    void RequireKnown(std::string_view kind, std::string_view name, std::string_view field,
                      std::string_view consequence);
    // A jump to a row ID: a warning when no row has it (play then goes on with the next row).
    void CheckJumpTarget(int rowID, std::string_view field);
    // Called by rules of kinds that end their row without saying so in their registration.
    void EndsRow() { rowEnded = true; }

    // Used by the pass and by script-wide rules, which walk the rows themselves.
    void enterRow(int position);
    void enterCommand(int index);
    bool rowWasEnded() const { return rowEnded; }
    std::vector<ScriptDiagnostic> diagnostics;

private:
    const DialogueScript& script;
    const LintOptions& options;
    int position = -1;
    int commandIndex = -1;
    bool rowEnded = false;
};

class ScriptLint {
public:
    using Rule = std::function<void(const Command&, LintContext&)>;
    using ScriptRule = void (*)(LintContext&);

    // Adds a rule for the command kind of that type name; a kind may have several.
    static bool Register(std::string kind, Rule rule);
    // Adds a rule about a whole script.
    static bool RegisterScriptRule(ScriptRule rule);
    // Runs every rule over the script. The diagnostics are not placed yet.
    static std::vector<LintDiagnostic> Run(const DialogueScript& script, const LintOptions& options);
    static std::vector<LintDiagnostic> Run(const DialogueScript& script, const std::string& file,
                                           const AssetHolder& assets = {});
};

// Registers a lint rule for a kind, beside its REGISTER_COMMAND:
// REGISTER_LINT(ChangeBGMCommand, [](const ChangeBGMCommand& c, LintContext& lint) { ... });
#define REGISTER_LINT(Type, ...)                                                    \
    namespace {                                                                     \
    [[maybe_unused]] const bool lint_##Type =                                       \
        ScriptLint::Register(#Type, [](const Command& command, LintContext& lint) { \
            (__VA_ARGS__)(static_cast<const Type&>(command), lint);                 \
        });                                                                         \
    }
