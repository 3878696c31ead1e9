/*
 * Checks the messages CheckMarkup gives for tags and '<' signs in a line of dialogue, first
 * directly and then through the script lint. The lint puts the row, command and field in front of
 * the same message, and PlaceDiagnostics adds the line and column by looking at the JSON text
 * again.
 */
#include "game/text/MarkupCheck.h"

#include <gtest/gtest.h>

#include "game/story/ScriptLint.h"
#include "game/story/ScriptLoader.h"

using Problems = std::vector<std::string>;

TEST(MarkupCheck, FindsTagsLeftOpenAndLessThanSignsWithoutTheirEnd) {
    struct Case {
        const char* text;
        Problems problems;
    };
    // Tag names match in either case, and </> is accepted where it closes a text tag such as type.
    // Closing color while size is open reports size alone.
    const Case cases[] = {
        {"Hello<delay=0.5/> <type=10>slowly</> and <b>bold</b>, <color=red>red</color>", {}},
        {"<size=48>Big</size> <B>loud</b> <i><b>both</b></i> <myname>", {}},
        {"It is <b>bold for ever", {"leaves <b> open: no </b> closes it"}},
        {"<color=#FF0000>red <size=40>and big</color>", {"leaves <size> open: no </size> closes it"}},
        {"3 < 4, says caf\xC3\xA9",
         {"has a '<' at character 3 without its '>': the rest of the line shows as it is"}},
        // "b bold" is no tag the label knows: it shows as text and opens nothing.
        {"a <b bold> and <i",
         {"has a '<' at character 16 without its '>': the rest of the line shows as it is"}},
        {"<b <i>x</i>", {"has a '<' at character 1 without its '>' before the next '<'"}},
        {"<size=48>End</>: more",
         {"has a </> at character 13 that closes no text tag, so it shows as text (the label's own tags "
          "close "
          "with their name, as </size>)",
          "leaves <size> open: no </size> closes it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckMarkup(c.text), c.problems);
    }
}

TEST(MarkupCheck, TheLintOfDialogueCommandsNamesTheField) {
    const std::string json = R"({"commandBlocks": [{"ID": 7, "commands": [
        {"type": "ChatDialogueBoxCommand", "title": "Mira", "message": "Look <b>there"},
        {"type": "LineEndCommand"}]}]})";
    ScriptReadResult read = ScriptLoader::Read(json, "chapter.json");
    ASSERT_TRUE(read.script);
    std::vector<ScriptDiagnostic> found = ScriptLint::Run(*read.script, "chapter.json");
    PlaceDiagnostics(found, json);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(
        found[0].ToString(),
        "chapter.json:2:72: warning: row 7, command 0 (ChatDialogueBoxCommand): field \"message\" leaves "
        "<b> open: no </b> closes it");
}
