/*
 * Checks that the chapter name table is read from JSON, looked up by book and chapter ID, and
 * refused with a message that names the bad field. FromJson gives back a value that tests false on
 * failure and fills the error text passed in.
 */
#include "game/menu/ChapterNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChapterNames, LooksUpTheFirstRecordWithBothIDsAndReadsEmptyWithoutOne) {
    std::string error;
    auto names = ChapterNames::FromJson(R"({"Names": [
        {"bookID": 1, "chapterID": 1, "Name": "Harbour", "Description": "Dusk at the pier."},
        {"bookID": 1, "chapterID": 2, "Name": "Tide"},
        {"bookID": 2, "chapterID": 1, "Name": "Other book", "Description": "x", "Extra": true},
        {"bookID": 1, "chapterID": 1, "Name": "Duplicate", "Description": "ignored"}]})",
                                        error);
    ASSERT_TRUE(names) << error;
    // Two records carry book 1 and chapter 1; the earlier one wins. A missing Description reads as
    // empty text, and the unknown Extra field is ignored.
    EXPECT_EQ(names->getName(1, 1), "Harbour");
    EXPECT_EQ(names->getDescription(1, 1), "Dusk at the pier.");
    EXPECT_EQ(names->getName(1, 2), "Tide");
    EXPECT_EQ(names->getDescription(1, 2), "");
    EXPECT_EQ(names->getName(2, 1), "Other book");
    EXPECT_EQ(names->getName(1, 3), "");
    EXPECT_EQ(names->getDescription(3, 1), "");
}

TEST(ChapterNames, RefusesATableItCannotReadNamingTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{R"([1, 2])", "the table: expected an object"},
             Case{R"({"Names": {}})", "Names: expected an array"},
             Case{R"({"Names": [{"bookID": 1}, 5]})", "Names[1]: expected an object"},
             Case{R"({"Names": [{"bookID": "one"}]})", "Names[0].bookID: expected a whole number"},
             Case{R"({"Names": [{"chapterID": 99999999999}]})", "Names[0].chapterID: is out of range"},
             Case{R"({"Names": [{"Name": 3}]})", "Names[0].Name: expected a text"},
         }) {
        // A fresh string for each case keeps an earlier message from satisfying this one.
        std::string error;
        EXPECT_FALSE(ChapterNames::FromJson(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    EXPECT_FALSE(ChapterNames::FromJson("{\"Names\": [", error));
    // rfind from position 0 can match at the start alone, so this compares the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(error.rfind("invalid JSON", 0), 0u) << error;
}

}  // namespace
