// Saves, chapter actions, prices, the reachable chapter and the daily reward.

#include <gtest/gtest.h>

#include <string>

#include "devserver/Catalogue.h"
#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

using json = nlohmann::ordered_json;

// The numbers are chosen for the tests. Book 1 has 5 of its 8 chapters released, so chapter 6
// exists but is closed. A new account has 10 hearts, enough for chapter 2 at 4 and not for chapter
// 3 at 20. Book 2 is fully released and has no prices.
const char* catalogue = R"({"banner_list": [], "category_list": [
  {"category_id": 1, "category_name": "Romance", "book_list": [
    {"book_id": 1, "category_id": 1, "released_chapter": 5, "total_chapter": 8, "book_name": "Harbour",
     "book_image": "cover_1", "chapter_prices": {"2": 4, "3": 20}},
    {"book_id": 2, "category_id": 1, "released_chapter": 3, "total_chapter": 3, "book_name": "Tide",
     "book_image": "cover_2"}]}]})";

class ProgressTest : public ::testing::Test {
protected:
    // The chapter fields may be empty, which makes a save of story keys alone. The keys are passed
    // as raw text and dependency_data is sent even when they are empty.
    Reply Save(const Account& account, Fields chapter, const std::string& keys) {
        Fields fields = harness.Auth(account);
        fields.insert(fields.end(), chapter.begin(), chapter.end());
        fields.emplace_back("dependency_data", keys);
        return harness.Post("book/updateBookStatus", ServerHarness::With(fields));
    }
    Reply SaveChapter(const Account& account, int book, int chapter, int index,
                      const std::string& keys = "") {
        return Save(account,
                    {{"book_id", std::to_string(book)},
                     {"chapter_id", std::to_string(chapter)},
                     {"chapter_index", std::to_string(index)},
                     {"game_name", "velorath"}},
                    keys);
    }
    // The price sent is 0 whatever the chapter costs. The tests rely on the server taking the
    // price from its catalogue: starting chapter 2 of book 1 is recorded with price 4.
    Reply Act(const Account& account, const std::string& type, int book, int chapter) {
        Fields fields = harness.Auth(account);
        fields.insert(fields.end(), {{"book_id", std::to_string(book)},
                                     {"chapter_id", std::to_string(chapter)},
                                     {"action_type", type},
                                     {"action_content", ""},
                                     {"price", "0"}});
        return harness.Post("book/updateUserAction", ServerHarness::With(fields));
    }
    Reply Claim(const Account& account) {
        return harness.Post("updateDailyReward", ServerHarness::With(harness.Auth(account)));
    }
    // Looks the record up in a fresh login, so it shows what is stored now. With no such record
    // the result is a JSON null, which is why tests compare it with nullptr.
    json Chapter(const Account& account, int book, int chapter) {
        json login = harness.Login(account);
        for (const json& record : login["bookStatusData"])
            if (record["book_id"] == book && record["chapter_id"] == chapter)
                return record;
        return nullptr;
    }
    // Returns one chapter per book of the first category, in catalogue order, so {2, 1} means
    // chapter 2 of book 1 and chapter 1 of book 2.
    std::vector<int> Reachable(const Account& account) {
        Reply reply = harness.Post("book/getBookList", ServerHarness::With(harness.Auth(account)));
        std::vector<int> chapters;
        for (const json& book : reply.json["category_list"][0]["book_list"])
            chapters.push_back(book["chapter_id"]);
        return chapters;
    }

    ServerHarness harness{[](ServerOptions& o) {
        o.catalogText = catalogue;
        o.rules.chapterRewardDiamonds = 2;
        o.rules.extraRewardDiamonds = 3;
    }};
};

TEST_F(ProgressTest, ASaveCreatesTheChapterRecordAndALaterSaveUpdatesIt) {
    Account account = harness.NewAccount();
    ASSERT_EQ(SaveChapter(account, 1, 2, 30).json["result_code"], 200);
    json first = Chapter(account, 1, 2);
    // The harness clock moves on by 5 seconds between the saves. The creation date must stay at
    // 10:00:00 and the update date go to 10:00:05, and the id must stay, which shows the record
    // was updated and not replaced.
    harness.now += 5;
    ASSERT_EQ(SaveChapter(account, 1, 2, 44).json["result_code"], 200);
    json records = harness.Login(account)["bookStatusData"];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["id"], first["id"]);
    EXPECT_EQ(records[0]["chapter_index"], 44);
    EXPECT_EQ(records[0]["create_date"], "2024-05-01 10:00:00");
    EXPECT_EQ(records[0]["update_date"], "2024-05-01 10:00:05");
    EXPECT_EQ(records[0]["game_name"], "velorath");
}

// The first save stores route = 0 and PLAYERNAME. The second sends route twice, as 1 and then 2,
// an entry with an empty key, and cg_1. The later route wins, the empty key is dropped and cg_1
// goes to the end, which leaves three keys with route still in first place.
TEST_F(ProgressTest, StoryKeysMergeWithTheLaterValueWinningAndKeepTheirFirstOrder) {
    Account account = harness.NewAccount();
    ASSERT_EQ(SaveChapter(account, 1, 1, 3,
                          R"([{"dependency_key":"route","dependency_value":"0"},
                              {"dependency_key":"PLAYERNAME","dependency_value":"Ann"}])")
                  .status,
              200);
    // Only keys, no chapter record: the save still counts.
    ASSERT_EQ(
        Save(
            account, {},
            R"([{"dependency_key":"route","dependency_value":"1"},{"dependency_key":"","dependency_value":"x"},
                       {"dependency_key":"cg_1","dependency_value":"1"},{"dependency_key":"route","dependency_value":"2"}])")
            .json["result_code"],
        200);
    EXPECT_EQ(harness.Login(account)["bookDependencyData"], json::parse(R"([
        {"dependency_key":"route","dependency_value":"2"},
        {"dependency_key":"PLAYERNAME","dependency_value":"Ann"},
        {"dependency_key":"cg_1","dependency_value":"1"}])"));
    // An empty list and no list both leave the keys as they are.
    EXPECT_EQ(Save(account, {}, "[]").status, 200);
    EXPECT_EQ(Save(account, {}, "").status, 200);
    EXPECT_EQ(harness.Login(account)["bookDependencyData"].size(), 3u);
}

TEST_F(ProgressTest, TheReachableChapterFollowsEachPlayersCompletions) {
    Account ann = harness.NewAccount();
    Account ben = harness.NewAccount();
    EXPECT_EQ(Reachable(ann), (std::vector<int>{1, 1}));
    ASSERT_EQ(Act(ann, "book_complete", 1, 1).json["result_code"], 200);
    EXPECT_EQ(Reachable(ann), (std::vector<int>{2, 1}));
    EXPECT_EQ(Reachable(ben), (std::vector<int>{1, 1}));
    // Saves and starts do not unlock anything; completions do, up to the released chapter.
    SaveChapter(ann, 2, 1, 50);
    EXPECT_EQ(Reachable(ann), (std::vector<int>{2, 1}));
    // Completing chapter 3 would lead to chapter 4, but book 2 has 3 released chapters, so the
    // answer stays at 3.
    for (int chapter = 1; chapter <= 3; ++chapter)
        ASSERT_EQ(Act(ann, "book_complete", 2, chapter).json["result_code"], 200);
    EXPECT_EQ(Reachable(ann), (std::vector<int>{2, 3}));
}

TEST_F(ProgressTest, AChapterPriceIsTakenOnceAndAShortBalanceAnswers104) {
    Account account = harness.NewAccount();  // 10 hearts
    // Chapter 3 costs 20 and the account has 10. The refusal must come before anything is written:
    // no record, no hearts taken, no action listed.
    Reply expensive = Act(account, "book_start", 1, 3);
    EXPECT_EQ(expensive.json, json::parse(R"({"result":"not enough hearts","result_code":104})"));
    EXPECT_EQ(Chapter(account, 1, 3), nullptr);
    EXPECT_EQ(harness.Login(account)["key_count"], 10);
    EXPECT_EQ(harness.Login(account)["actionData"], json::array());

    EXPECT_EQ(Act(account, "book_start", 1, 2).json["result_code"], 200);
    json after = harness.Login(account);
    // 10 - 4 = 6. The later starts and the restart of chapter 2 must leave it at 6, because the
    // chapter counts as paid for.
    EXPECT_EQ(after["key_count"], 6);
    EXPECT_EQ(after["actionData"][0]["price"], "4");
    // Starting again, or restarting, a chapter already paid for costs nothing.
    EXPECT_EQ(Act(account, "book_start", 1, 2).json["result_code"], 200);
    EXPECT_EQ(Act(account, "book_reset", 1, 2).json["result_code"], 200);
    EXPECT_EQ(harness.Login(account)["key_count"], 6);
    // A restart can be what opens a chapter too, and then it pays.
    EXPECT_EQ(Act(account, "book_reset", 1, 3).json["result_code"], 104);
    EXPECT_EQ(Act(account, "book_start", 1, 1).json["result_code"], 200);  // free chapter
    EXPECT_EQ(harness.Login(account)["key_count"], 6);
}

TEST_F(ProgressTest, ARestartMirrorsWhatTheGameDoesToTheBooksRecords) {
    Account account = harness.NewAccount();
    // Saving and completing take no hearts, even for chapters 2 and 3 which have a price, so the
    // balance is still 10 afterwards and chapter 3 is still unpaid.
    for (int chapter = 1; chapter <= 5; ++chapter) {
        SaveChapter(account, 1, chapter, 10 * chapter);
        Act(account, "book_complete", 1, chapter);
    }
    SaveChapter(account, 2, 1, 7);
    json before = harness.Login(account);
    ASSERT_EQ(before["key_count"], 10);
    // Chapter 3 costs 20 hearts and was never paid for, so restarting it is refused.
    EXPECT_EQ(Act(account, "book_reset", 1, 3).json["result_code"], 104);
    EXPECT_EQ(harness.Login(account)["bookStatusData"], before["bookStatusData"]);

    // With the hearts for it, the restart goes through and changes the book's records.
    for (int i = 0; i < 3; ++i)
        Claim(account);
    ASSERT_EQ(harness.Login(account)["key_count"], 25);
    ASSERT_EQ(Act(account, "book_reset", 1, 3).json["result_code"], 200);
    // Completing a chapter sets its index to -1, in place of the 10 to 50 saved before. The
    // restart at chapter 3 adds a reset to chapters 3, 4 and 5, but reopens chapter 3 alone, with
    // index 0 and not completed. Chapters 1 and 2 stay as they were, and past completions still
    // count.
    for (int chapter = 1; chapter <= 5; ++chapter) {
        json record = Chapter(account, 1, chapter);
        EXPECT_EQ(record["reset_count"], chapter >= 3 ? 1 : 0) << chapter;
        EXPECT_EQ(record["chapter_index"], chapter == 3 ? 0 : -1) << chapter;
        EXPECT_EQ(record["is_completed_chapter"], chapter != 3) << chapter;
        EXPECT_EQ(record["complete_count"], 1) << chapter;
    }
    EXPECT_EQ(Chapter(account, 2, 1)["chapter_index"], 7);  // another book is left alone
    EXPECT_EQ(harness.Login(account)["key_count"], 5);
}

TEST_F(ProgressTest, CompletionsCountAndGrantTheirDiamonds) {
    Account account = harness.NewAccount();
    EXPECT_EQ(Act(account, "book_complete", 1, 1).json["result_code"], 200);
    EXPECT_EQ(Act(account, "book_complete_extra_reward", 1, 1).json["result_code"], 200);
    json record = Chapter(account, 1, 1);
    EXPECT_EQ(record["complete_count"], 2);
    EXPECT_EQ(record["is_completed_chapter"], true);
    json after = harness.Login(account);
    // The plain completion gives 2 diamonds; the one with the extra reward gives the same 2 and 3
    // more, 7 in total.
    EXPECT_EQ(after["gem_count"], 2 + 2 + 3);
    ASSERT_EQ(after["actionData"].size(), 2u);
    EXPECT_EQ(after["actionData"][1]["action_type"], "book_complete_extra_reward");
}

TEST_F(ProgressTest, ActionsOnChaptersNotReleasedAnswer105AndChangeNothing) {
    Account account = harness.NewAccount();
    // Chapter 6 lies within the book's 8 chapters but past the 5 released, so the released number
    // is the one that counts.
    for (const char* type : {"book_start", "book_reset", "book_complete"})
        EXPECT_EQ(Act(account, type, 1, 6).json["result_code"], 105) << type;
    json after = harness.Login(account);
    EXPECT_EQ(after["bookStatusData"], json::array());
    EXPECT_EQ(after["actionData"], json::array());
    // Books outside the catalogue, such as the prologue's, take any chapter.
    EXPECT_EQ(Act(account, "book_start", 0, 1).json["result_code"], 200);
    EXPECT_NE(Chapter(account, 0, 1), nullptr);
}

TEST_F(ProgressTest, TheDailyRewardGrantsHeartsWhileClaimsAreLeftAndRefillsAtUtcMidnight) {
    Account account = harness.NewAccount();
    // A day has three claims of 5 hearts, so the balance goes 15, 20, 25 while the claims left go
    // 2, 1, 0. The fourth is refused in result_code but still reports the balance of 25.
    for (int claim = 1; claim <= 3; ++claim) {
        Reply reply = Claim(account);
        EXPECT_EQ(reply.json["result_code"], 200);
        EXPECT_EQ(reply.json["result"]["key"], 10 + 5 * claim);
        EXPECT_EQ(reply.json["result"]["daily_refresh_time"], "2024-05-02 00:00:00");
        EXPECT_EQ(harness.Login(account)["daily_reward_times"], 3 - claim);
    }
    Reply none = Claim(account);
    EXPECT_EQ(none.json["result_code"], 400);
    EXPECT_EQ(none.json["result"]["key"], 25);
    EXPECT_EQ(harness.Login(account)["key_count"], 25);

    // The clock starts at 10:00:00 UTC, so midnight is 14 hours, or 50,400 seconds, later. One
    // second before it the claims are still used up.
    harness.now = startTime + 14 * 3600 - 1;  // 23:59:59, still the same day
    EXPECT_EQ(Claim(account).json["result_code"], 400);
    harness.now = startTime + 14 * 3600;  // midnight
    // The login alone already shows the refilled claims, before a claim is made on the new day.
    EXPECT_EQ(harness.Login(account)["daily_reward_times"], 3);
    Reply refilled = Claim(account);
    EXPECT_EQ(refilled.json["result_code"], 200);
    EXPECT_EQ(refilled.json["result"]["key"], 30);
    EXPECT_EQ(refilled.json["result"]["daily_refresh_time"], "2024-05-03 00:00:00");
    EXPECT_EQ(harness.Login(account)["daily_reward_times"], 2);
}

// A hidden chapter is listed with the key it waits for from the first login on, before the player has
// touched it, and keeps the key once it has a record of its own.
TEST(HiddenChapterTest, ComesWithItsRequiredKeyBeforeAndAfterItHasARecord) {
    // Uses a catalogue of its own, since the one above gives no chapter a required key.
    ServerHarness harness{[](ServerOptions& o) {
        o.catalogText = R"({"banner_list": [], "category_list": [
          {"category_id": 1, "category_name": "Romance", "book_list": [
            {"book_id": 1, "category_id": 1, "released_chapter": 4, "total_chapter": 4, "book_name": "b",
             "book_image": "i", "chapter_required_keys": {"4": "hidden_4"}}]}]})";
    }};
    Account account = harness.NewAccount();
    auto records = [&] { return harness.Login(account)["bookStatusData"]; };
    json first = records();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["book_id"], 1);
    EXPECT_EQ(first[0]["chapter_id"], 4);
    EXPECT_EQ(first[0]["chapter_index"], 0);
    EXPECT_EQ(first[0]["is_completed_chapter"], false);
    EXPECT_EQ(first[0]["requiredKey"], "hidden_4");

    Fields fields = harness.Auth(account);
    fields.insert(fields.end(), {{"book_id", "1"},
                                 {"chapter_id", "4"},
                                 {"chapter_index", "20"},
                                 {"game_name", "velorath"},
                                 {"dependency_data", ""}});
    ASSERT_EQ(harness.Post("book/updateBookStatus", ServerHarness::With(fields)).json["result_code"], 200);
    json saved = records();
    // Still one entry: the stored record takes the place of the one listed from the catalogue, so
    // the chapter does not appear twice.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["chapter_index"], 20);
    EXPECT_EQ(saved[0]["requiredKey"], "hidden_4");
}

TEST(HiddenChapterTest, ABadRequiredKeyStopsTheServerFromStarting) {
    // The four values go wrong in different ways: text where an object is needed, a chapter number
    // of 0, an empty key, and a key that is a number. The catalogue is parsed directly, with no
    // server, and the error has to name the exact place in it.
    for (const char* keys : {R"("x")", R"({"0": "k"})", R"({"2": ""})", R"({"2": 5})"}) {
        std::string error;
        const std::string text =
            std::string(R"({"banner_list": [], "category_list": [{"category_id": 1, "category_name": "c",
              "book_list": [{"book_id": 1, "category_id": 1, "released_chapter": 2, "total_chapter": 2,
              "book_name": "b", "book_image": "i", "chapter_required_keys": )") +
            keys + "}]}]}";
        EXPECT_FALSE(Catalogue::Parse(text, error)) << keys;
        EXPECT_NE(error.find("category_list[0].book_list[0].chapter_required_keys"), std::string::npos)
            << keys << ": " << error;
    }
}

}  // namespace
}  // namespace devserver::testing
