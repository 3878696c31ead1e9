#pragma once
// The lint pass over a loaded script, apart from playing it: what loads but plays wrong or breaks a
// chapter's content. Each command kind registers its rules beside its REGISTER_COMMAND with
// REGISTER_LINT (asset names it needs, jump targets, whether it ends its row); the script-wide rules
// (duplicate row IDs, rows that nothing ends) live here. It reports; it changes nothing.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Command;
class DialogueScript;

enum class LintSeverity { Warning, Error };
enum class AssetKind { Picture, Sound, Figure, Clip };

// The extensions an asset of a kind is stored under, in lookup order.
std::vector<std::string_view> AssetExtensions(AssetKind kind);
std::string_view AssetKindName(AssetKind kind);

struct LintDiagnostic {
    LintSeverity severity = LintSeverity::Error;
    std::string file;
    int rowID = 0;
    int position = -1;      // -1: about the whole script
    int commandIndex = -1;  // -1: about the whole row
    std::string commandType;
    std::string text;

    // "FILE: row 10 (position 0), command 1 (LineEndCommand): TEXT", or shorter where it is about less.
    std::string ToString() const;
};

// The names one of the content's tables defines, and where that table comes from for messages.
struct KnownNames {
    std::set<std::string, std::less<>> names;
    std::string where;  // "the figures of the archive 'book/bk1_ch1' or its dependencies"
};

// Whether the content a script ships with holds an asset; `Where()` names that content in messages.
// It may also carry the tables of the script's book, by the kind of name they define ("character",
// "CG", "affinity key").
struct AssetHolder {
    std::function<bool(AssetKind, std::string_view name)> holds;  // empty: assets are not checked
    std::string where;  // "the archive 'book/bk0_ch1' or its dependencies"
    std::map<std::string, KnownNames, std::less<>> tables;
};

class LintContext {
public:
    LintContext(const DialogueScript& script, std::string file, const AssetHolder& assets);

    const DialogueScript& Script() const { return script; }
    void Error(std::string text);
    void Warning(std::string text);
    // An error when the content does not hold the asset; the empty name is no asset.
    void RequireAsset(AssetKind kind, std::string_view name);
    // An error when the content has a table of that kind and it does not list the name; `consequence`
    // says what goes wrong in play ("the like effect never shows").
    void RequireKnown(std::string_view kind, std::string_view name, std::string_view field,
                      std::string_view consequence);
    // A jump to a row ID: a warning when no row has it (play then goes on with the next row).
    void CheckJumpTarget(int rowID, std::string_view field);
    // Called by the rules of kinds that end their row (a line end, a switch to another script).
    void EndsRow() { rowEnded = true; }

    // Used by the pass.
    void enterRow(int rowID, int position);
    void enterCommand(int index, std::string type);
    bool rowWasEnded() const { return rowEnded; }
    std::vector<LintDiagnostic> diagnostics;

private:
    void add(LintSeverity severity, std::string text);
    const DialogueScript& script;
    std::string file;
    const AssetHolder& assets;
    int rowID = 0;
    int position = -1;
    int commandIndex = -1;
    std::string commandType;
    bool rowEnded = false;
};

class ScriptLint {
public:
    using Rule = std::function<void(const Command&, LintContext&)>;
    // Adds a rule for the command kind of that type name; a kind may have several.
    static bool Register(std::string kind, Rule rule);
    // Runs every rule over the script; `file` names it in the diagnostics.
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
