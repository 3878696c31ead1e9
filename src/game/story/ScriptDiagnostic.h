#pragma once
// A message about a script, for its author: an error that keeps it from loading or a warning about
// something that plays wrong silently. It names the file, line and column, and inside a row the row ID,
// the command's index and kind and the field, in the "file:line:col: message" form of compilers, so that
// editors jump to the place.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/JsonText.h"

enum class Severity { Warning, Error };

struct ScriptDiagnostic {
    Severity severity = Severity::Error;
    std::string file;
    int line = 0;          // 1-based; 0 while the place is not known
    int column = 0;        // 1-based, in characters
    int rowPosition = -1;  // -1 outside the rows
    int rowID = 0;
    bool rowIDKnown = false;
    int commandIndex = -1;  // -1 outside a command
    std::string commandType;
    // The field inside the command (or row, or script), as a path: "delay", "jumpMaps[0].DesID".
    std::vector<engine::JsonPathStep> field;
    std::string text;
    // When set, placing the diagnostic adds the value found at its place: ", got "fast"".
    bool showValue = false;
    // When set, the place is the field's name rather than its value (a field that should not be there).
    bool atKey = false;

    // "script.json:14:5: row 20, command 1 (ChatDialogueBoxCommand): field "delay" must be ..."
    std::string Format() const;
    // The same with the severity after the place, as `velorath lint` prints it.
    std::string FormatWithSeverity() const;
    std::string ToString() const { return FormatWithSeverity(); }
    std::string FieldName() const;  // "jumpMaps[0].DesID"
    // Where the diagnostic points, from the document's root.
    std::vector<engine::JsonPathStep> Path() const;
};

// Gives every diagnostic of one script its line and column, from the script's text.
void PlaceDiagnostics(std::vector<ScriptDiagnostic>& diagnostics, std::string_view text);
// Logs each diagnostic at its severity.
void LogDiagnostics(const std::vector<ScriptDiagnostic>& diagnostics);
bool HasErrors(const std::vector<ScriptDiagnostic>& diagnostics);
