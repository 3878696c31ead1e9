/*
 * Checks how a chapter record works out its progress from three sources: its own fields, the
 * released and reachable chapters in the book catalogue, and the key-value pairs held by the
 * player account. The fixture loads catalogue and account before each progress test, because
 * progressStatus() takes no arguments and reads both singletons itself. The other tests need
 * neither and run without a harness; they pin the bundle name, the exact JSON text, and what a
 * partly readable reply leaves in a record.
 */
#include "game/account/ChapterStatus.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "game/account/BookList.h"
#include "game/account/PlayerAccount.h"

using namespace engine;
using nlohmann::json;

namespace {

// Book 1 has 6 released chapters of which the player may reach 4; book 3 has 4 released.
const json kCatalogue = json::parse(R"({"category_list": [
    {"category_id": 1, "book_list": [
        {"book_id": 1, "chapter_id": 4, "released_chapter": 6},
        {"book_id": 3, "chapter_id": 9, "released_chapter": 4}
    ]}
]})");

class ChapterStatusTest : public ::testing::Test {
protected:
    // Declared before the harness, so it already captures while the harness starts and is
    // destroyed after it.
    LogCapture log;
    Harness h;

    // A fatal failure here makes gtest skip the test body, so no case is judged against a
    // half-loaded state.
    void SetUp() override {
        ASSERT_TRUE(BookList::Instance()->ApplyJson(kCatalogue));
        // "empty" is stored with an empty value, while the key "missing" used below is not stored
        // at all; the two must lock alike.
        ASSERT_TRUE(PlayerAccount::Instance()->ApplyAccountReply(json::parse(
            R"({"bookDependencyData": [{"dependency_key": "empty", "dependency_value": ""},
                                       {"dependency_key": "met_rin", "dependency_value": "1"}]})")));
    }
};

TEST_F(ChapterStatusTest, ProgressFollowsTheCatalogueAndTheRecord) {
    struct Case {
        int book, chapter, index;
        bool completed;
        const char* requiredKey;
        Progress expected;
    };
    // The rows pin which rule wins. The released count comes first: chapter 5 of book 3 is
    // reachable (5 <= 9) but not released (5 > 4), so it is NotAvailable. A required key that is
    // unset outranks completion, and completion outranks the index, so index 12 reads as Playing
    // only while the completed flag is false.
    const Case cases[] = {
        {3, 5, 0, false, "", Progress::NotAvailable},  // released 4
        {3, 5, 0, true, "", Progress::NotAvailable},   // a completed record does not outrank the catalogue
        {1, 5, 0, false, "", Progress::Locked},        // released 6, reachable 4
        {1, 4, 0, false, "", Progress::Unlocked},
        {1, 4, 12, false, "", Progress::Playing},
        {1, 4, 12, true, "", Progress::Completed},
        {1, 4, 0, true, "missing", Progress::Locked},  // an unset required key locks even a completed chapter
        {1, 4, 0, true, "empty", Progress::Locked},    // an empty value counts as unset
        {1, 4, 0, true, "met_rin", Progress::Completed},
        {1, 9, 0, false, "met_rin", Progress::NotAvailable},
        {8, 50, 0, false, "missing", Progress::Unlocked},  // not in the catalogue: no lock rules at all
        {8, 50, 3, false, "", Progress::Playing},
    };
    for (const Case& c : cases) {
        ChapterStatus status{.book_id = c.book,
                             .chapter_id = c.chapter,
                             .chapter_index = c.index,
                             .is_completed_chapter = c.completed,
                             .requiredKey = c.requiredKey};
        // The message names the row, since a failed expectation does not stop the loop and several
        // rows may fail in one run.
        EXPECT_EQ(status.progressStatus(), c.expected) << "book " << c.book << " chapter " << c.chapter
                                                       << " index " << c.index << " key " << c.requiredKey;
    }
}

TEST_F(ChapterStatusTest, ProgressIsReadFreshEachTime) {
    // This record is locked twice over: its key is not set and chapter 5 lies beyond the reachable
    // chapter 4. The test lifts one lock at a time on the same object.
    ChapterStatus status{.book_id = 1, .chapter_id = 5, .requiredKey = "hidden_1"};
    EXPECT_EQ(status.progressStatus(), Progress::Locked);
    PlayerAccount::Instance()->MergeKeyValue("hidden_1", "unlocked");
    EXPECT_EQ(status.progressStatus(), Progress::Locked) << "still beyond the reachable chapter";
    // Raises the reachable chapter from 4 to 5. The record itself is untouched, so the new result
    // below can only come from reading the catalogue again.
    ASSERT_TRUE(BookList::Instance()->ApplyJson(json::parse(
        R"({"category_list": [{"book_list": [{"book_id": 1, "chapter_id": 5, "released_chapter": 6}]}]})")));
    EXPECT_EQ(status.progressStatus(), Progress::Unlocked);
}

TEST(ChapterStatusBundle, NamesTheArchiveInPlainDecimal) {
    // Book 0 is written out like any other number, 7 gets no leading zero and 105 keeps its three
    // digits.
    EXPECT_EQ((ChapterStatus{.book_id = 0, .chapter_id = 1}).bundle_name(), "bk0_ch1");
    EXPECT_EQ((ChapterStatus{.book_id = 2, .chapter_id = 7}).bundle_name(), "bk2_ch7");
    EXPECT_EQ((ChapterStatus{.book_id = 12, .chapter_id = 105}).bundle_name(), "bk12_ch105");
}

TEST(ChapterStatusJson, RoundTripsThroughCompactTextInFieldOrder) {
    // The fields hold values other than zero, false or empty, so one that is dropped in either
    // direction shows up. The name carries quotes, which must be escaped, and a two-byte UTF-8
    // letter, which must come through unescaped.
    const ChapterStatus status{.id = 31,
                               .user_id = "u-17",
                               .book_id = 2,
                               .chapter_id = 7,
                               .chapter_index = 140,
                               .complete_count = 1,
                               .reset_count = 2,
                               .is_completed_chapter = true,
                               .game_name = "Velorath \"Night\" \xC3\xA9",
                               .create_date = "2024-01-02 03:04:05",
                               .update_date = "2024-01-03 00:00:00",
                               .requiredKey = "hidden_1"};
    const std::string text = status.ToJsonText();
    // Compares the exact text, so a changed field order or an added space fails. A plain
    // nlohmann::json object would sort its keys and put book_id before id.
    EXPECT_EQ(
        text,
        R"({"id":31,"user_id":"u-17","book_id":2,"chapter_id":7,"chapter_index":140,"complete_count":1,)"
        R"("reset_count":2,"is_completed_chapter":true,"game_name":"Velorath \"Night\" é",)"
        R"("create_date":"2024-01-02 03:04:05","update_date":"2024-01-03 00:00:00","requiredKey":"hidden_1"})");
    // The decoder returns an optional; an empty one never equals a record, so a failed decode
    // fails here too.
    EXPECT_EQ(ChapterStatus::FromJsonText(text), status);
}

TEST(ChapterStatusJson, DecodingStartsFromInitialValuesAndRejectsWrongShapes) {
    // The string "3" is read as the number 3 and the number 1 as true; fields the text does not
    // name keep their initial values.
    EXPECT_EQ(ChapterStatus::FromJsonText(R"({"book_id": "3", "chapter_id": 2, "is_completed_chapter": 1})"),
              (ChapterStatus{.book_id = 3, .chapter_id = 2, .is_completed_chapter = true}));
    // Decoding from text is all or nothing: one field of the wrong type rejects the whole record,
    // unlike ApplyJson below, which skips the field and carries on.
    for (const char* bad :
         {"", "{", "not json", "[]", "null", R"({"book_id": true})", R"({"game_name": 5})"}) {
        EXPECT_FALSE(ChapterStatus::FromJsonText(bad).has_value()) << bad;
    }

    ChapterStatus record{.book_id = 1, .chapter_id = 2, .chapter_index = 9, .game_name = "kept"};
    EXPECT_TRUE(record.ApplyJson(json{{"chapter_index", 20}, {"reset_count", "1"}}));
    EXPECT_EQ(
        record,
        (ChapterStatus{
            .book_id = 1, .chapter_id = 2, .chapter_index = 20, .reset_count = 1, .game_name = "kept"}));
    // A reply applies each field it can read.
    engine::LogCapture log;
    // Still true although reset_count cannot be read. The 0 replaces the earlier 20, so zero
    // counts as a value and not as a missing field.
    EXPECT_TRUE(record.ApplyJson(json{{"chapter_index", 0}, {"reset_count", "x"}}));
    EXPECT_EQ(record.chapter_index, 0);
    EXPECT_EQ(record.reset_count, 1);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning,
                     "[ChapterStatus] Reply field 'reset_count' has the wrong type; it keeps its value"));
    EXPECT_FALSE(record.ApplyJson(json::array()));
}

}  // namespace
