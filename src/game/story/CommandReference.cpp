#include "game/story/CommandReference.h"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "game/story/CommandRegistry.h"

namespace {

using Json = nlohmann::ordered_json;

// A field's schema with its meaning and default.
Json fieldSchema(const FieldSpec& field, const Command& defaults) {
    Json schema = Json::parse(field.schema(field));
    if (!field.meaning.empty())
        schema["description"] = std::string(field.meaning);
    schema["default"] = Json::parse(field.json(field, &defaults));
    return schema;
}

Json kindSchema(const CommandRegistry::Kind& kind) {
    const CommandRegistry::Kind::Holder defaults = kind.make();
    Json properties = Json::object();
    properties["type"] = Json{{"const", kind.name}};
    for (const FieldSpec& field : kind.fields)
        properties[std::string(field.name)] = fieldSchema(field, *defaults);
    Json schema = Json::object();
    schema["type"] = "object";
    if (!kind.summary.empty())
        schema["description"] = kind.summary;
    schema["properties"] = std::move(properties);
    schema["required"] = Json::array({"type"});
    schema["additionalProperties"] = false;
    return schema;
}

const char* kIntro = R"(# Script format

This page is made by `velorath commands` from the registry of command kinds, so it says exactly what the
loader reads; do not edit it by hand (a test fails when it differs). `velorath schema` prints the same
format as a JSON Schema.

A script is a JSON file (RFC 8259, in UTF-8; a byte-order mark at its start is skipped). It loads only
when the whole file is valid JSON. Every error names the file, the line and column, and inside a row the
row ID, the command's index and kind and the field, the way compilers do, so that editors jump there:

    script.json:14:5: row 20, command 1 (ChatDialogueBoxCommand): field "delay" must be a number, got "fast"

Warnings (an unknown field, a jump to a row that no row has, a row that nothing ends) take the same
form; `velorath lint PATH` prints them for a script, a folder of scripts or a source tree.

## The script

| Field | Type | Meaning |
|---|---|---|
| `id` | text | the script's identifier |
| `description` | text | free text for its authors; not read when playing |
| `lastID` | whole number | the next row ID the authoring tool hands out |
| `commandBlocks` | array of rows | the rows, in play order |
| `$schema` | text | where an editor finds the schema of this format; not read when playing |

A row is an object with an `ID`, a whole number unique in the script that need not follow the row's
position, and `commands`, its commands in run order. A command is an object whose `type` names its kind
and whose other keys are its fields; a field left out keeps its default.

Values: numbers lie from -1,000,000 to 1,000,000 and are 0 or at least 0.000001 in size; whole numbers
fit in 32 bits; texts hold at most 16,384 characters; colours are `"#RRGGBB"` or `"#RRGGBBAA"`; vectors
are `[x, y]` or `[x, y, z]`. Pictures, sounds, figures and camera clips are plain asset names, looked up
in the script's folder, then in the folders given with `--assets`, then in the game's content folder:
`NAME.png`, `NAME.ogg` or `NAME.wav`, `NAME.figure.json` and `NAME.anim.json`.

A row plays until one of its commands ends it (the kinds marked below); a row that nothing ends keeps
playback at it for good, unless it is the last. When playback fast-forwards to a row (`--skip-to`, or a
chapter resumed where it was left), the kinds marked "replayed" leave their effect behind at once and
every other command is passed over.

## Checking scripts in an editor

An editor that reads JSON Schema completes fields and flags mistakes as a script is typed. Write the
schema next to your scripts:

```sh
velorath schema > script.schema.json
```

then point the editor at it. In Visual Studio Code, add to the workspace's `.vscode/settings.json`:

```json
{"json.schemas": [{"fileMatch": ["/content/**/*.json", "!*.figure.json", "!*.anim.json"],
                   "url": "./script.schema.json"}]}
```

or name it in the script itself, which any such editor understands: `"$schema": "./script.schema.json"`.

## Command kinds

)";

// The anchor Markdown renderers give a heading: lower case.
std::string anchor(const std::string& heading) {
    std::string lower;
    for (char c : heading)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A field's type, with its range when it has one narrower than every number's.
std::string typeOf(const FieldSpec& field) {
    std::string type = field.doc();
    if (field.ranged) {
        auto number = [](double value) {
            char buffer[32];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            return std::string(buffer, result.ptr);
        };
        type += ", " + number(field.minimum) + " to " + number(field.maximum);
    }
    return type;
}

std::string cell(const std::string& text) {
    std::string escaped;
    for (char c : text)
        escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return escaped;
}

}  // namespace

std::string CommandReferenceMarkdown() {
    const std::vector<const CommandRegistry::Kind*> kinds = CommandRegistry::Kinds();
    std::string text = kIntro;
    text += "| Kind | What it does | Ends its row | Fast-forward |\n|---|---|---|---|\n";
    for (const CommandRegistry::Kind* kind : kinds)
        text += "| [`" + kind->name + "`](#" + anchor(kind->name) + ") | " + cell(kind->summary) + " | " +
                (kind->endsRow ? "yes" : "") + " | " + (kind->replaysOnSkip ? "replayed" : "passed over") +
                " |\n";
    for (const CommandRegistry::Kind* kind : kinds) {
        const CommandRegistry::Kind::Holder defaults = kind->make();
        text += "\n### " + kind->name + "\n\n" + kind->summary + "\n\n";
        text += kind->endsRow ? "Ends its row. " : "";
        text += kind->replaysOnSkip ? "Fast-forward replays it." : "Fast-forward passes over it.";
        if (kind->delayable)
            text += " Its effect waits for `delay`; fast-forward does not.";
        text += "\n";
        if (kind->fields.empty()) {
            text += "\nIt has no fields.\n";
            continue;
        }
        text += "\n| Field | Type | Default | Meaning |\n|---|---|---|---|\n";
        for (const FieldSpec& field : kind->fields)
            text += "| `" + std::string(field.name) + "` | " + cell(typeOf(field)) + " | `" +
                    cell(field.json(field, defaults.get())) + "` | " + cell(std::string(field.meaning)) +
                    " |\n";
    }
    return text;
}

std::string ScriptJsonSchema() {
    const std::vector<const CommandRegistry::Kind*> kinds = CommandRegistry::Kinds();
    const Json wholeNumber = Json::parse(FieldType<int>::Schema());
    const Json text = Json::parse(FieldType<std::string_view>::Schema());

    Json names = Json::array();
    Json dispatch = Json::array();
    Json defs = Json::object();
    for (const CommandRegistry::Kind* kind : kinds) {
        names.push_back(kind->name);
        Json condition = {{"properties", {{"type", {{"const", kind->name}}}}}, {"required", {"type"}}};
        dispatch.push_back({{"if", condition}, {"then", {{"$ref", "#/$defs/" + kind->name}}}});
        defs[kind->name] = kindSchema(*kind);
    }

    Json command = Json::object();
    command["type"] = "object";
    command["description"] = "A command: `type` names its kind, the other keys are its fields.";
    command["properties"] = {{"type", {{"description", "the command's kind"}, {"enum", names}}}};
    command["required"] = {"type"};
    command["allOf"] = dispatch;

    Json row = Json::object();
    row["type"] = "object";
    row["description"] = "A row: its ID and its commands in run order.";
    Json rowID = wholeNumber;
    rowID["description"] = "the row ID, unique in the script; it need not follow the row's position";
    row["properties"] = {{"ID", rowID},
                         {"commands", {{"type", "array"}, {"items", {{"$ref", "#/$defs/command"}}}}}};
    row["required"] = {"ID"};
    row["additionalProperties"] = false;

    Json schema = Json::object();
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = "Velorath script";
    schema["description"] = "A chapter script: rows of commands, played in order. Made by `velorath schema`.";
    schema["type"] = "object";
    Json id = text;
    id["description"] = "the script's identifier";
    Json description = text;
    description["description"] = "free text for its authors; not read when playing";
    Json lastID = wholeNumber;
    lastID["description"] = "the next row ID the authoring tool hands out";
    schema["properties"] = {
        {"$schema", {{"type", "string"}, {"description", "where an editor finds this schema"}}},
        {"id", id},
        {"description", description},
        {"lastID", lastID},
        {"commandBlocks",
         {{"type", "array"},
          {"description", "the rows, in play order"},
          {"items", {{"$ref", "#/$defs/row"}}}}}};
    schema["additionalProperties"] = false;
    defs["row"] = row;
    defs["command"] = command;
    schema["$defs"] = defs;
    return schema.dump(2) + "\n";
}
