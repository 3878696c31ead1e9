/*
 * Checks that story scripts turn from JSON text into rows of typed commands, and that faulty text
 * is refused with the exact place of the fault. Most tests build a script as a string, parse it
 * through the shared helpers, then cast the commands to their concrete types to read the fields.
 * Errors yield no script and one logged line, while warnings come back beside a script that still
 * loads. Further tests cover scripts that refer to one another through a library, the byte
 * comparison of keys, and a chapter of megabytes. Expected messages are compared whole, so a
 * change of wording or position in the loader must be matched here.
 */
#include "game/story/ScriptLoader.h"

#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "engine/Log.h"
#include "game/story/CommandRegistry.h"
#include "game/story/LineEndCommand.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Turns the diagnostics into their printed form, keeping their order, so that one comparison
// checks the count, order, position and wording together.
std::vector<std::string> messages(const std::vector<ScriptDiagnostic>& diagnostics) {
    std::vector<std::string> texts;
    for (const auto& d : diagnostics)
        texts.push_back(d.Format());
    return texts;
}

}  // namespace

// The first row sets the fields of a LineEndCommand, and the second gives only its type, so
// whatever the second one holds must be a default.
TEST(ScriptLoader, FieldsAndDefaults) {
    auto script = ParseScript(R"({"id": "bk1_ch1", "description": "free text", "commandBlocks": [
        {"ID": 10, "commands": [
          {"type": "LogCommand", "message": "hello"},
          {"type": "LineEndCommand", "delay": 2, "auto": true, "conditionalKey": "route",
           "jumpMaps": [{"Value": "a", "DesID": 100}], "nextDesID": 7}]},
        {"ID": 20, "commands": [{"type": "LineEndCommand"}]}]})");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->id, "bk1_ch1");
    EXPECT_EQ(script->description, "free text");
    // Index 1, because the LogCommand comes first in the row: commands keep the order of the JSON
    // array.
    auto* full = dynamic_cast<LineEndCommand*>(script->Item(0)->commands[1]);
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->delay, 2);
    EXPECT_TRUE(full->autoNext);
    EXPECT_EQ(full->conditionalKey, "route");
    ASSERT_EQ(full->jumpMaps.size(), 1u);
    EXPECT_EQ(full->jumpMaps[0].Value, "a");
    EXPECT_EQ(full->jumpMaps[0].DesID, 100);
    EXPECT_EQ(full->nextDesID, 7);
    auto* defaults = dynamic_cast<LineEndCommand*>(script->Item(1)->commands[0]);
    // These are the defaults for fields that the JSON leaves out. Scripts that omit them depend on
    // these values, and -1 for nextDesID means no jump, so play goes on with the next row by
    // position.
    EXPECT_FLOAT_EQ(defaults->delay, 1.5f);
    EXPECT_FALSE(defaults->autoNext);
    EXPECT_EQ(defaults->nextDesID, -1);
}

TEST(ScriptLoader, ByteOrderMarkIsSkippedAndEscapesAreRead) {
    auto script = ParseScript(
        "\xEF\xBB\xBF"
        R"({"commandBlocks": [{"ID": 1, "commands": [
        {"type": "LogCommand", "message": "caf\u00e9 \ud83d\ude00 \"q\" \\ \n"}]}]})");
    ASSERT_TRUE(script);
    auto* log = dynamic_cast<LogCommand*>(script->Item(0)->commands[0]);
    // The expected text is UTF-8. The surrogate pair d83d de00 joins into one code point, 0x10000
    // + 0x3d * 0x400 + 0x200 = 0x1F600, which takes the four bytes F0 9F 98 80 rather than three
    // for each half.
    EXPECT_EQ(log->message, "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\" \\ \n");
}

// Every script that is not valid JSON, or whose values are wrong or out of range, is refused with one
// error naming the place.
TEST(ScriptLoader, BrokenScriptsAreRefusedWithTheirPlace) {
    // One character more than the 16384 a text field may hold, so it hits the limit exactly at its
    // edge.
    const std::string longText(16385, 'a');
    struct Case {
        std::string json;
        std::string expected;
    };
    // Positions are line:column, both counted from 1. A wrong value is placed at the value, a
    // missing field at the opening brace of its object, and an unclosed string at its opening
    // quote. The large IDs guard against narrowing before the range check: 4294967306 is 2^32 + 10
    // and would pass as row 10 if cut to 32 bits. 1e999 does not fit a double and fails as JSON,
    // while 1e39 does fit and is refused by the range of the field.
    const Case cases[] = {
        // Broken JSON where the loader reads nothing still refuses the script.
        {R"({"extra": [1 2], "commandBlocks": []})",
         "test.json:1:14: not valid JSON: missing ',' between array elements"},
        {"{\"commandBlocks\": [\n"
         "  {\"ID\": 1, \"commands\": []}\n"
         "  {\"ID\": 2, \"commands\": []}]}",
         "test.json:3:3: not valid JSON: missing ',' between array elements"},
        {"{\"commandBlocks\": [{\"ID\": 1, \"commands\": [\n"
         "  {\"type\": \"LogCommand\"}, {\"type\": \"LogCommand\"}, {\"type\": \"LogCommand\"},\n"
         "  {\"type\": \"LineEndCommand\"},]}]}",
         "test.json:3:29: not valid JSON: trailing comma: no element follows it before ']'"},
        {"{\"commandBlocks\": [{\"ID\": 1, \"commands\": [{\xE2\x80\x9Ctype\xE2\x80\x9D: 1}]}]}",
         "test.json:1:44: not valid JSON: expected a member name in double quotes, found a curly quote "
         "\xE2\x80\x9C "
         "(U+201C), where JSON needs a straight \""},
        {"{\"id\": \"ch1\",\n \"description\": \"never closed,\n \"commandBlocks\": []}",
         "test.json:2:17: not valid JSON: this string is not closed on its line (a line break inside a "
         "string is "
         "written \\n)"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LogCommand", "message": "a\ud800b"}]}]})",
         "test.json:1:79: not valid JSON: invalid escape \\ud800: a lone surrogate (a high surrogate must be "
         "followed by a low one, \\uDC00 to \\uDFFF)"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LogCommand", "message": "a\qb"}]}]})",
         "test.json:1:79: not valid JSON: invalid escape \\q in a string; JSON knows \\\" \\\\ \\/ \\b \\f "
         "\\n \\r \\t "
         "and \\uXXXX"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndCommand", "delay": 1e999}]}]})",
         "test.json:1:79: not valid JSON: the number 1e999 is out of range"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndCommand", "auto": tru}]}]})",
         "test.json:1:78: not valid JSON: unknown word 'tru': a value is a string in double quotes, a "
         "number, "
         "true, false, null, an array or an object"},
        {R"({"commandBlocks": []} trailing)",
         "test.json:1:23: not valid JSON: text after the end of the JSON "
         "document: 't'"},
        {"", "test.json:1:1: not valid JSON: the text is empty: it holds no JSON value"},
        {"{\"id\": \"\xFF\"}",
         "test.json:1:9: not valid JSON: the byte 0xFF, which is not UTF-8, inside a string"},
        {"[1, 2]", "test.json:1:1: a script must be a JSON object, got [1, 2]"},
        // Values of the wrong type or out of range.
        {"{\"commandBlocks\": [{\"ID\": 10, \"commands\": []},\n"
         "  {\"ID\": 20, \"commands\": [{\"type\": \"LogCommand\"}, {\"type\": \"LineEndCommand\", "
         "\"delay\": "
         "\"fast\"}]}]}",
         "test.json:2:87: row 20, command 1 (LineEndCommand): field \"delay\" must be a number, got "
         "\"fast\""},
        {R"({"commandBlocks": [{"ID": 4611686018427387904, "commands": []}]})",
         "test.json:1:27: row at position 0: field \"ID\" must be a whole number from -2147483648 to "
         "2147483647, "
         "got 4611686018427387904"},
        {R"({"commandBlocks": [{"ID": 4294967306, "commands": []}]})",
         "test.json:1:27: row at position 0: field \"ID\" must be a whole number from -2147483648 to "
         "2147483647, "
         "got 4294967306"},
        {R"({"commandBlocks": [{"ID": 1.5, "commands": []}]})",
         "test.json:1:27: row at position 0: field \"ID\" must be a whole number from -2147483648 to "
         "2147483647, "
         "got 1.5"},
        {R"({"commandBlocks": [{"commands": []}]})",
         "test.json:1:20: row at position 0: the row has no \"ID\""},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndCommand", "delay": 1e39}]}]})",
         "test.json:1:79: row 1, command 0 (LineEndCommand): field \"delay\" must be a number from -1000000 "
         "to "
         "1000000, got 1e39"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndCommand", "delay": 1e-45}]}]})",
         "test.json:1:79: row 1, command 0 (LineEndCommand): field \"delay\" must be 0 or at least 0.000001 "
         "in "
         "size, got 1e-45"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndCommand", "nextDesID": 2147483648}]}]})",
         "test.json:1:83: row 1, command 0 (LineEndCommand): field \"nextDesID\" must be a whole number from "
         "-2147483648 to 2147483647, got 2147483648"},
        {R"({"commandBlocks": [{"ID": 3, "commands": [{"type": "LineEndCommand", "jumpMaps": [{"Value": 1}]}]}]})",
         "test.json:1:93: row 3, command 0 (LineEndCommand): field \"jumpMaps[0].Value\" must be a string, "
         "got 1"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LogCommand", "message": ")" + longText +
             R"("}]}]})",
         "test.json:1:77: row 1, command 0 (LogCommand): field \"message\" is 16385 characters long; the "
         "most is "
         "16384"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndComand"}]}]})",
         "test.json:1:52: row 1, command 0: field \"type\" names no command kind: \"LineEndComand\"; did you "
         "mean "
         "\"LineEndCommand\"?"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"message": "x"}]}]})",
         "test.json:1:43: row 1, command 0: the command has no \"type\""},
        {R"({"commandBlocks": [{"ID": 1, "commands": [7]}]})",
         "test.json:1:43: row 1, command 0: a command must be an object, got 7"},
        {"{\"commandBlocks\": [],\n \"commandBlocks\": [{\"ID\": 2, \"commands\": []}]}",
         "test.json:2:19: field \"commandBlocks\" is given twice"},
        {R"({"commandBlocks": {"ID": 1}})",
         "test.json:1:19: field \"commandBlocks\" must be an array of rows, got "
         "{\"ID\": 1}"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output; the cut at 120 characters keeps the case with the
        // 16385-character message from flooding it.
        SCOPED_TRACE(c.json.substr(0, 120));
        // Made anew for each case, so the count below covers the lines of this case alone.
        LogCapture log;
        EXPECT_EQ(ParseScript(c.json), nullptr);
        // Must stop the test on failure, since the next lines index the first entry. Exactly one
        // line also shows that the loader does not pile up follow-on errors after the first.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text, c.expected);
    }
}

// Mistakes in field names do not stop a script from loading: the unknown field is dropped, and of
// a repeated one the last value stays. Read is called directly here because the test needs the
// diagnostics along with the script.
TEST(ScriptLoader, UnknownAndRepeatedFieldsLoadWithWarnings) {
    ScriptReadResult read = ScriptLoader::Read(R"({"commandBlocks": [{"ID": 4, "commands": []},
        {"ID": 5, "comands": [], "commands": [{"type": "LineEndCommand", "dealy": 2, "auto": true, "auto": false,
          "jumpMaps": [{"Value": "a", "DesID": 1, "Desid": 2}]}]}], "colour": "red"})",
                                               "test.json");
    ASSERT_TRUE(read.script);
    EXPECT_EQ(read.script->Count(), 2);
    // The warnings come in the order of the text. They point at the field's name, and for a
    // repeated field at its second name: column 100 is where the second "auto" starts, not the
    // first at 86.
    EXPECT_EQ(
        messages(read.diagnostics),
        (std::vector<std::string>{
            "test.json:2:19: row 5: field \"comands\" is not a field of a row; it is ignored; did you "
            "mean \"commands\"?",
            "test.json:2:74: row 5, command 0 (LineEndCommand): field \"dealy\" is not a field of "
            "LineEndCommand; it is ignored; did you mean \"delay\"?",
            "test.json:2:100: row 5, command 0 (LineEndCommand): field \"auto\" is given twice; the last "
            "one counts",
            "test.json:3:51: row 5, command 0 (LineEndCommand): field \"jumpMaps[0].Desid\" is not a "
            "field of this record; it is ignored",
            "test.json:3:69: field \"colour\" is not a field of a script; it is ignored",
        }));
    auto* lineEnd = dynamic_cast<LineEndCommand*>(read.script->Item(1)->commands[0]);
    EXPECT_FALSE(lineEnd->autoNext);  // the last one counts
    // Field names are compared with their case, so "Desid": 2 is ignored and does not overwrite
    // the 1 read from "DesID".
    EXPECT_EQ(lineEnd->jumpMaps[0].DesID, 1);
}

// Loading a script also loads the scripts its commands refer to, and a reference that cannot be
// followed refuses the script that holds it. Here main and side refer to each other, so the
// library must also cope with a circle without loading forever.
TEST(ScriptLibrary, ResolvesScriptReferencesByPlainNameOnly) {
    std::map<std::string, std::string> files = {
        {"main", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "side"})"}})},
        {"side", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "main.json"})"}})},
        {"escape", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "../main"})"}})},
        {"dangling", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "missing"})"}})},
    };
    // Stands in for the files on disk and returns nullopt for a name it does not have. It holds
    // the map by reference, so the map is declared before the library and outlives it.
    ScriptLibrary library([&](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    // The map has only "main", so this succeeds only if the library drops the ".json" before it
    // asks for the text. The reference inside side is written with the ending too.
    DialogueScript* main = library.Load("main.json");
    ASSERT_NE(main, nullptr);
    // Nobody asked for side by name: it is there because main refers to it.
    EXPECT_EQ(library.Find("side")->Item(0)->commands.size(), 1u);

    // Starts after the good load, so the list compared below holds only what the refused scripts
    // log.
    LogCapture log;
    EXPECT_EQ(library.Load("escape"), nullptr);
    EXPECT_EQ(library.Load("dangling"), nullptr);
    // A refused script must not stay behind in the library, where a later lookup would find it
    // half resolved.
    EXPECT_EQ(library.Find("dangling"), nullptr);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        lines.push_back(line.text);
    // The missing target is reported before the script that refers to it, because the reference is
    // followed while that script is still being loaded. The "../main" reference gives a single
    // line and no "no such script", as its name is refused before a load is tried.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "escape.json:1:99: row 1, command 0 (PlayDialogueCommand): field \"script\" names the script "
            "\"../main\", which is not a plain script name (a file name of the same folder)",
            "missing.json: no such script",
            "dangling.json:1:99: row 1, command 0 (PlayDialogueCommand): field \"script\" names the "
            "script \"missing\", which does not load",
        }));
}

// Keys are compared a word at a time, with the last word overlapping the one before: every byte of
// every length up to past two words must still count.
TEST(SameKey, EveryByteOfEveryLengthCounts) {
    // 21 letters, so the lengths run past two words of eight bytes by five more. The loop starts
    // at 0 to include the empty key.
    const std::string text = "abcdefghijklmnopqrstu";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string key = text.substr(0, length);
        // A separate string with its own bytes, so equality has to come from the contents and not
        // from a shared address.
        std::string copy = key;
        EXPECT_TRUE(SameKey(key, copy)) << key;
        // A key that is only the beginning of a longer one must not match; at length 0 this
        // compares the empty key with "a".
        EXPECT_FALSE(SameKey(key, key + "a")) << key;
        for (std::size_t at = 0; at < length; ++at) {
            // The capital X does not occur in the text, so this changes the byte at every
            // position.
            copy[at] = 'X';
            EXPECT_FALSE(SameKey(key, copy)) << key << " differing at " << at;
            // Put back before the next round, so that each comparison differs in exactly one byte.
            // Without it, earlier differences would hide a byte that is not compared.
            copy[at] = key[at];
        }
    }
}

// A chapter of megabytes grows the parser (with huge pages where the system has them); what it reads
// must match a small chapter read before and after, and a fault at its very end is still placed.
TEST(ScriptLoader, LongChapterReadsLikeAShortOne) {
    // Builds rows with the IDs 1 to rows, each holding one message with its own number, and adds
    // the given command as row rows + 1. The caller thus chooses whether the chapter ends well or
    // with a fault.
    auto chapter = [](int rows, const std::string& last) {
        std::vector<std::pair<int, std::string>> list;
        for (int id = 1; id <= rows; ++id)
            list.emplace_back(id, R"({"type": "LogCommand", "message": "row )" + std::to_string(id) +
                                      R"( of a long generated chapter, with words to fill it out"})");
        list.emplace_back(rows + 1, last);
        return ScriptJson(list);
    };
    const std::string good = R"({"type": "LogCommand", "message": "the end"})";
    // A row takes about 130 bytes, so 20000 rows make some 2.6 million. The second short chapter
    // shows that growing for the long one leaves nothing behind that changes later reads.
    for (int rows : {3, 20000, 3}) {
        auto script = ParseScript(chapter(rows, good));
        ASSERT_TRUE(script) << rows;
        ASSERT_EQ(script->Count(), rows + 1);
        // Positions count from 0 and IDs from 1, so this is the last generated row, just before
        // the closing command: with 3 rows it is Item(2), whose ID is 3.
        auto* log = dynamic_cast<LogCommand*>(script->Item(rows - 1)->commands[0]);
        ASSERT_TRUE(log);
        EXPECT_EQ(log->message,
                  "row " + std::to_string(rows) + " of a long generated chapter, with words to fill it out");
    }
    const std::string bad = chapter(20000, R"({"type": "LogCommand", "message": 7})");
    ScriptReadResult read = ScriptLoader::Read(bad, "long.json");
    EXPECT_FALSE(read.script);
    // The whole chapter is on one line, so the column is the byte offset plus 1. Searching from
    // the back finds the faulty value itself, since no other 7 follows it.
    EXPECT_EQ(messages(read.diagnostics),
              (std::vector<std::string>{"long.json:1:" + std::to_string(bad.rfind('7') + 1) +
                                        ": row 20001, command 0 (LogCommand): field \"message\" must be a "
                                        "string, got 7"}));
}
