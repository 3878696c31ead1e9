/*
 * Holds the printed command reference, the JSON schema and the README's sample chapter to the
 * command registry and to the files in the source tree. The reference and schema are made afresh
 * in memory, either by the commands themselves or by the functions that build the text, and then
 * compared with the committed document or searched for each registered kind and field. The chapter
 * goes through the loader and then the linter, so the sample shown to readers is one that loads
 * without diagnostics.
 */
#include "app/ReferenceCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/story/CommandReference.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"
#include "game/story/ScriptLoader.h"

namespace {

// Runs a command without arguments and returns what it printed. The checks on status and error
// stream don't stop the caller, so the text is compared even after one of them fails.
std::string printed(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&)) {
    std::ostringstream out, err;
    EXPECT_EQ(command({}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    return out.str();
}

}  // namespace

// docs/script-format.md is what `velorath commands` prints; regenerate it when a kind changes.
TEST(ReferenceCommands, CommittedDocsAreWhatTheRegistryMakes) {
    std::ifstream in(std::string(VELORATH_SOURCE_DIR) + "/docs/script-format.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/script-format.md is missing";
    std::stringstream committed;
    committed << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a failure down to the advice below instead of printing
    // both documents in full.
    EXPECT_TRUE(committed.str() == printed(&CommandsCommand))
        << "docs/script-format.md differs from the registry; run: build/src/app/velorath commands > "
           "docs/script-format.md";
}

// Every kind is documented in the reference and the schema, each field with its type, default and
// meaning; a kind or field registered without a summary or meaning fails here.
TEST(ReferenceCommands, EveryKindAndFieldIsDescribed) {
    const std::string reference = CommandReferenceMarkdown();
    const nlohmann::json schema = nlohmann::json::parse(ScriptJsonSchema());
    const auto& kinds = CommandRegistry::Kinds();
    // Without a lower bound, an empty registry would pass the loop below with nothing checked.
    ASSERT_GE(kinds.size(), 23u);
    // The schema chooses a kind's rules by an if on its type, one entry in allOf for each. A kind
    // defined but not listed there would never have its fields checked.
    std::vector<std::string> dispatched;
    for (const auto& entry : schema["$defs"]["command"]["allOf"])
        dispatched.push_back(entry["if"]["properties"]["type"]["const"]);
    for (const CommandRegistry::Kind* kind : kinds) {
        SCOPED_TRACE(kind->name);
        EXPECT_FALSE(kind->summary.empty());
        // Pins the order too: the heading, a blank line, then the summary. The leading line break
        // keeps the match from starting inside a deeper heading.
        EXPECT_NE(reference.find("\n### " + kind->name + "\n\n" + kind->summary), std::string::npos);
        EXPECT_NE(std::find(dispatched.begin(), dispatched.end(), kind->name), dispatched.end());
        const nlohmann::json& properties = schema["$defs"][kind->name]["properties"];
        EXPECT_EQ(properties.size(), kind->fields.size() + 1);  // the fields and "type"
        for (const FieldSpec& field : kind->fields) {
            SCOPED_TRACE(std::string(field.name));
            EXPECT_FALSE(field.meaning.empty());
            EXPECT_NE(reference.find("| `" + std::string(field.name) + "` | "), std::string::npos);
            // Indexing a const json object requires the key to be present, so the test must end
            // here rather than go on to the lines below.
            ASSERT_TRUE(properties.contains(std::string(field.name)));
            EXPECT_EQ(properties[std::string(field.name)]["description"], std::string(field.meaning));
            EXPECT_TRUE(properties[std::string(field.name)].contains("default"));
        }
    }
}

TEST(ReferenceCommands, SchemaIsDraft2020AndShowsDefaultsAndBounds) {
    const nlohmann::json schema = nlohmann::json::parse(printed(&SchemaCommand));
    EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
    const nlohmann::json& lineEnd = schema["$defs"]["LineEndCommand"]["properties"];
    EXPECT_EQ(lineEnd["delay"]["default"], 1.5);
    EXPECT_EQ(lineEnd["nextDesID"]["default"], -1);
    EXPECT_EQ(lineEnd["jumpMaps"]["items"]["properties"]["DesID"]["type"], "integer");
    const nlohmann::json& place = schema["$defs"]["VNCharacterSetPositionCommand"]["properties"]["position"];
    EXPECT_EQ(place["minimum"], -2);
    EXPECT_EQ(place["maximum"], 4);
    EXPECT_EQ(schema["$defs"]["LogCommand"]["properties"]["message"]["maxLength"], 16384);

    std::ostringstream out, err;
    EXPECT_EQ(SchemaCommand({"--help"}, out, err), 0);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the usage line.
    EXPECT_EQ(out.str().rfind("usage: velorath schema", 0), 0u);
    EXPECT_EQ(SchemaCommand({"extra"}, out, err), 2);
    EXPECT_NE(err.str().find("it takes no arguments"), std::string::npos);
}

// The README shows the first chapter as the file holds it, and the chapter is free of findings.
TEST(ReferenceCommands, TheReadmesChapterIsTheTestedOneAndClean) {
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string chapter = read(std::string(VELORATH_TEST_DATA) + "/scripts/first_chapter.json");
    ASSERT_FALSE(chapter.empty());
    // The chapter must stand in the README byte for byte, with the fences directly around it; a
    // changed space in either file fails.
    EXPECT_NE(read(std::string(VELORATH_SOURCE_DIR) + "/README.md").find("```json\n" + chapter + "```"),
              std::string::npos);
    ScriptReadResult loaded = ScriptLoader::Read(chapter, "first_chapter.json");
    // The linter call below dereferences the script, so a failed load has to end the test here.
    ASSERT_TRUE(loaded.script);
    EXPECT_TRUE(loaded.diagnostics.empty());
    EXPECT_TRUE(ScriptLint::Run(*loaded.script, "first_chapter.json").empty());
}
