/*
 * Checks what the lint reports about scripts that parse but would not play as written: jumps that
 * are never taken, rows that nothing ends, scripts with no rows and row IDs used twice. Most tests
 * go through one helper that reads the JSON, lints the result and turns the findings into text
 * with file, line and column. The last test loads through a ScriptLibrary instead and looks for
 * the finding in the log. The expected columns depend on the exact spacing of the JSON text.
 */
#include "game/story/ScriptLint.h"

#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "engine/Log.h"

namespace {

// The lint's findings on a script that loads, placed and formatted as `velorath lint` prints them.
std::vector<std::string> lint(const std::string& json) {
    // A script that does not parse cannot be linted, so the helper fails the test and returns no
    // lines, which keeps the null script from being dereferenced below.
    ScriptReadResult read = ScriptLoader::Read(json, "test.json");
    EXPECT_TRUE(read.script) << json;
    if (!read.script)
        return {};
    std::vector<ScriptDiagnostic> found = ScriptLint::Run(*read.script, "test.json");
    // The places are worked out from the JSON text, so this must be the same string that was read,
    // and it must happen before the findings are formatted.
    PlaceDiagnostics(found, json);
    std::vector<std::string> lines;
    for (const auto& d : found)
        lines.push_back(d.ToString());
    return lines;
}

}  // namespace

// Column 66 on the second line is where the value 99 starts, not the field name. Row 2 gets one
// finding only, because its first jump goes to row 1, which exists, and its missing nextDesID is
// not reported. Row 4 also targets row 1, but as the last row it never jumps.
TEST(ScriptLint, JumpsThatAreNeverTaken) {
    EXPECT_EQ(
        lint("{\"commandBlocks\": [\n"
             "  {\"ID\": 1, \"commands\": [{\"type\": \"LineEndCommand\", \"nextDesID\": 99}]},\n"
             "  {\"ID\": 2, \"commands\": [{\"type\": \"LineEndCommand\", \"conditionalKey\": \"k\",\n"
             "    \"jumpMaps\": [{\"Value\": \"a\", \"DesID\": 1}, {\"Value\": \"b\", \"DesID\": 7}]}]},\n"
             "  {\"ID\": 3, \"commands\": [{\"type\": \"LineEndCommand\", \"nextDesID\": -5}]},\n"
             "  {\"ID\": 4, \"commands\": [{\"type\": \"LineEndCommand\", \"nextDesID\": 1}]}]}"),
        (std::vector<std::string>{
            "test.json:2:66: warning: row 1, command 0 (LineEndCommand): field \"nextDesID\" jumps to row "
            "99, which no row has; play goes on with the next row",
            "test.json:4:70: warning: row 2, command 0 (LineEndCommand): field \"jumpMaps[1].DesID\" jumps "
            "to row 7, which no row has; play goes on with the next row",
            "test.json:5:66: warning: row 3, command 0 (LineEndCommand): field \"nextDesID\" jumps to row "
            "-5, but a jump to a negative row ID is never taken",
            "test.json:6:66: warning: row 4, command 0 (LineEndCommand): field \"nextDesID\" jumps from the "
            "last row, which is never taken: the line end ends the script first",
        }));
}

// Row 2 counts as ended by its PlayDialogueCommand, and row 3, which has no commands at all, draws
// no warning. Only row 1 has commands of which none ends it.
TEST(ScriptLint, RowsThatNothingEndsAndEmptyScripts) {
    EXPECT_EQ(lint("{\"commandBlocks\": [\n"
                   "  {\"ID\": 1, \"commands\": [{\"type\": \"LogCommand\", \"message\": \"stuck\"}]},\n"
                   "  {\"ID\": 2, \"commands\": [{\"type\": \"PlayDialogueCommand\"}]},\n"
                   "  {\"ID\": 3, \"commands\": []}]}"),
              (std::vector<std::string>{
                  "test.json:2:3: warning: row 1: nothing ends this row (no LineEndCommand or "
                  "PlayDialogueCommand); play waits here for ever",
              }));
    EXPECT_EQ(lint(R"({"id": "empty", "commandBlocks": []})"),
              (std::vector<std::string>{"test.json:1:34: warning: field \"commandBlocks\" holds no rows: the "
                                        "script loads, and then nothing ever happens"}));
    // With the field missing there is no array to point at, so the place falls back to the start
    // of the document.
    EXPECT_EQ(lint(R"({"id": "empty"})"),
              (std::vector<std::string>{"test.json:1:1: warning: field \"commandBlocks\" holds no rows: the "
                                        "script loads, and then nothing ever happens"}));
}

// The script still parses, so the repeated ID is a finding of the lint and not a reading failure.
// The place is that of the second ID.
TEST(ScriptLint, ARowIDUsedTwiceIsAnError) {
    EXPECT_EQ(
        lint("{\"commandBlocks\": [\n"
             "  {\"ID\": 5, \"commands\": [{\"type\": \"LineEndCommand\"}]},\n"
             "  {\"ID\": 5, \"commands\": [{\"type\": \"LineEndCommand\"}]}]}"),
        (std::vector<std::string>{"test.json:3:10: error: row 5: field \"ID\" is already used by the row at "
                                  "position 0; jumps to it never reach this row"}));
}

// The library lints every script it loads, and logs what it finds at the script's place.
TEST(ScriptLint, LoadingLogsTheFindings) {
    engine::LogCapture log;
    ScriptLibrary library([](const std::string&) -> std::optional<std::string> {
        return ScriptJson({{1, LineEnd(R"("nextDesID": 42)")}, {2, LineEnd()}});
    });
    // A warning does not stop the load: the script comes back and the finding is only logged.
    ASSERT_NE(library.Load("chapter"), nullptr);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning,
                     "chapter.json:1:97: row 1, command 0 (LineEndCommand): field \"nextDesID\" jumps to "
                     "row 42, which no row has; play goes on with the next row"));
}
