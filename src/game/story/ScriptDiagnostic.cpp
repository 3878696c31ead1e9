/*
 * Turns diagnostics into one-line messages and finds their place in the script's text. A
 * diagnostic starts out with row, command and field positions; PlaceDiagnostics turns these into a
 * JSON path with Path(), looks that up and fills in line and column. Formatting joins a place part
 * and a message part, so a line and column appear in it once the diagnostic has been placed.
 */
#include "game/story/ScriptDiagnostic.h"

#include <algorithm>

#include "engine/Log.h"

namespace {

std::string where(const ScriptDiagnostic& d) {
    std::string text = d.file;
    if (d.line > 0)
        text += ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
    return text + ":";
}

std::string body(const ScriptDiagnostic& d) {
    std::string text;
    if (d.rowPosition >= 0) {
        // A row whose ID could not be read is named by its 0-based position, since rowID then
        // holds no real value.
        text += d.rowIDKnown ? "row " + std::to_string(d.rowID)
                             : "row at position " + std::to_string(d.rowPosition);
        if (d.commandIndex >= 0) {
            text += ", command " + std::to_string(d.commandIndex);
            if (!d.commandType.empty())
                text += " (" + d.commandType + ")";
        }
        text += ": ";
    }
    if (!d.field.empty())
        text += "field \"" + d.FieldName() + "\" ";
    return text + d.text;
}

// A value as it stands in the text, on one line and cut short.
std::string excerpt(std::string_view value) {
    constexpr std::size_t kMost = 40;
    std::string text;
    bool space = false;
    for (char c : value) {
        const bool isSpace = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (isSpace) {
            space = !text.empty();
            continue;
        }
        if (space)
            text += ' ';
        space = false;
        text += c;
        if (text.size() > kMost)
            break;
    }
    if (text.size() > kMost) {
        // Three bytes go to the dots, so the result is at most 40 bytes: a 60-letter word stops
        // the loop at 41, is cut to 37 and ends at 40.
        text.resize(kMost - 3);
        // Never end inside a UTF-8 sequence.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        // The cut may have left a lead byte without its followers. A whole multi-byte character
        // that ended just at the cut goes too, which merely shortens the text.
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
            text.pop_back();
        text += "...";
    }
    return text;
}

}  // namespace

std::string ScriptDiagnostic::FieldName() const {
    std::string name;
    for (const auto& step : field) {
        if (step.index >= 0) {
            name += "[" + std::to_string(step.index) + "]";
        } else {
            if (!name.empty())
                name += ".";
            name += step.key;
        }
    }
    return name;
}

std::string ScriptDiagnostic::Format() const {
    return where(*this) + " " + body(*this);
}

std::string ScriptDiagnostic::FormatWithSeverity() const {
    return where(*this) + (severity == Severity::Error ? " error: " : " warning: ") + body(*this);
}

std::vector<engine::JsonPathStep> ScriptDiagnostic::Path() const {
    std::vector<engine::JsonPathStep> path;
    if (rowPosition >= 0) {
        path.push_back(engine::JsonPathStep::Key("commandBlocks"));
        path.push_back(engine::JsonPathStep::Element(rowPosition));
        if (commandIndex >= 0) {
            path.push_back(engine::JsonPathStep::Key("commands"));
            path.push_back(engine::JsonPathStep::Element(commandIndex));
        }
    }
    path.insert(path.end(), field.begin(), field.end());
    return path;
}

void PlaceDiagnostics(std::vector<ScriptDiagnostic>& diagnostics, std::string_view text) {
    if (diagnostics.empty())
        return;
    engine::JsonLocator locator(text);
    for (auto& d : diagnostics) {
        // A place that is already set is kept, so a list may be passed again after new entries
        // were added.
        if (d.line > 0)
            continue;
        const std::size_t offset = locator.Find(d.Path(), d.atKey);
        const engine::TextPosition at = locator.Position(offset);
        d.line = at.line;
        d.column = at.column;
        if (d.showValue) {
            d.text += ", got " + excerpt(locator.ValueText(offset));
            // The text now holds the value, so the flag must not ask for it again.
            d.showValue = false;
        }
    }
}

void LogDiagnostics(const std::vector<ScriptDiagnostic>& diagnostics) {
    for (const auto& d : diagnostics) {
        if (d.severity == Severity::Error)
            engine::Log::Error(d.Format());
        else
            engine::Log::Warning(d.Format());
    }
}

bool HasErrors(const std::vector<ScriptDiagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const ScriptDiagnostic& d) { return d.severity == Severity::Error; });
}
