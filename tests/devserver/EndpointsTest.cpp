// The reply of every endpoint, key by key, as the game reads it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

using json = nlohmann::ordered_json;

// Calls the endpoints with valid requests and compares the names, order and types of the keys in
// their replies, along with chosen values. Each test gets a fresh server from the fixture, loaded
// with this catalogue, and creates the accounts and records it needs before it reads them back.
// KeysOf turns a reply into a list of names, so one comparison finds a missing, extra or misplaced
// key. The catalogue lists book 1 under two categories and gives book 2 no released chapter and no
// flags, which the catalogue test relies on.
const char* catalogue = R"({
  "banner_list": [{"banner_id": 7, "book_id": 1, "banner_image": "banner_1"}],
  "category_list": [
    {"category_id": 1, "category_name": "Romance", "book_list": [
      {"book_id": 1, "category_id": 1, "released_chapter": 3, "total_chapter": 10, "book_name": "Harbour",
       "book_image": "cover_1", "is_new": true, "is_release": true, "new_update": false,
       "chapter_prices": {"2": 5}},
      {"book_id": 2, "category_id": 1, "released_chapter": 0, "total_chapter": 4, "book_name": "Soon",
       "book_image": "cover_2"}]},
    {"category_id": 2, "category_name": "Again", "book_list": [
      {"book_id": 1, "category_id": 2, "released_chapter": 3, "total_chapter": 10, "book_name": "Harbour",
       "book_image": "cover_1"}]}]})";

// ordered_json keeps the keys in the order they were parsed, so comparing this list also checks
// their order. The default json type would sort them by name and hide a change. A null value gives
// an empty list.
std::vector<std::string> KeysOf(const json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

using Keys = std::vector<std::string>;

class EndpointsTest : public ::testing::Test {
protected:
    // The option has to be set while the harness is being built, so it is passed as a function to
    // the constructor.
    ServerHarness harness{[](ServerOptions& o) { o.catalogText = catalogue; }};
};

TEST_F(EndpointsTest, VersionCheckReplyHasItsKeysInOrder) {
    Reply reply = harness.Post("forceUpgrade", ServerHarness::With({}));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json");
    // The comparison is exact, so adding a key to the reply means adding it here in the same
    // place.
    EXPECT_EQ(KeysOf(reply.json),
              (Keys{"id", "ios_version", "aos_version", "is_force_upgrade", "is_maintenance", "ios_link",
                    "aos_link", "maintenance_message", "language_code"}));
    EXPECT_EQ(reply.json["is_maintenance"], false);
    EXPECT_EQ(reply.json["aos_version"], "1.0.0");
    EXPECT_EQ(reply.json["language_code"], "en");
}

TEST_F(EndpointsTest, AccountReplyCarriesEveryAccountFieldAndItsRecords) {
    Account account = harness.NewAccount();
    // One save and one action give each of the three lists in the login reply exactly one entry,
    // which the size checks and the index 0 below depend on.
    Fields save = harness.Auth(account);
    save.insert(save.end(),
                {{"book_id", "1"},
                 {"chapter_id", "1"},
                 {"chapter_index", "12"},
                 {"game_name", "velorath"},
                 {"dependency_data", R"([{"dependency_key":"PLAYERNAME","dependency_value":"Ann"}])"}});
    ASSERT_EQ(harness.Post("book/updateBookStatus", ServerHarness::With(save)).status, 200);
    Fields action = harness.Auth(account);
    action.insert(action.end(), {{"book_id", "1"},
                                 {"chapter_id", "1"},
                                 {"action_type", "book_start"},
                                 {"action_content", ""},
                                 {"price", "0"}});
    ASSERT_EQ(harness.Post("book/updateUserAction", ServerHarness::With(action)).status, 200);

    // The login comes after both writes, because its reply is where the stored records are read.
    json reply = harness.Login(account);
    EXPECT_EQ(KeysOf(reply), (Keys{"user_id", "device_id", "facebook_id", "twitter_id", "language_code",
                                   "gem_count", "key_count", "create_date", "login_date", "free_key_date",
                                   "is_first_login", "token", "expire_date", "daily_reward_times",
                                   "actionData", "bookStatusData", "bookDependencyData"}));
    // These checks tell the number 0 from the text "0" and false from 0.
    EXPECT_TRUE(reply["gem_count"].is_number_integer());
    EXPECT_TRUE(reply["is_first_login"].is_boolean());
    // The harness clock has not been moved in this test, so the account carries the start time.
    EXPECT_EQ(reply["create_date"], "2024-05-01 10:00:00");

    ASSERT_EQ(reply["bookStatusData"].size(), 1u);
    const json& chapter = reply["bookStatusData"][0];
    EXPECT_EQ(KeysOf(chapter), (Keys{"id", "user_id", "book_id", "chapter_id", "chapter_index",
                                     "complete_count", "reset_count", "is_completed_chapter", "game_name",
                                     "create_date", "update_date", "requiredKey"}));
    EXPECT_EQ(chapter["user_id"], account.userId);
    // The index was sent as the text "12" and comes back as a number. The action further down
    // keeps even its book_id as text, so the two kinds of record must not be given the same types.
    EXPECT_EQ(chapter["chapter_index"], 12);
    EXPECT_EQ(chapter["is_completed_chapter"], false);

    ASSERT_EQ(reply["actionData"].size(), 1u);
    const json& stored = reply["actionData"][0];
    EXPECT_EQ(KeysOf(stored), (Keys{"id", "user_id", "action_type", "action_content", "book_id", "chapter_id",
                                    "create_date", "price"}));
    for (const auto& [key, value] : stored.items())
        EXPECT_TRUE(value.is_string()) << key;  // every field of an action is a string
    EXPECT_EQ(stored["action_type"], "book_start");
    EXPECT_EQ(stored["book_id"], "1");

    // Compares the whole list, so a second key or an additional member in the entry would fail as
    // well.
    EXPECT_EQ(reply["bookDependencyData"],
              json::parse(R"([{"dependency_key":"PLAYERNAME","dependency_value":"Ann"}])"));
}

TEST_F(EndpointsTest, ConfigurationReplyNamesTheNextUtcMidnight) {
    Account account = harness.NewAccount();
    // The start time is 10:00:00, and 13 hours and 59 seconds later it is 23:00:59. The clock is
    // moved after the account is made and before the request, so the login must still be valid at
    // the later time.
    harness.now = startTime + 13 * 3600 + 59;  // 23:00:59
    Reply reply = harness.Post("getGameConfig", ServerHarness::With(harness.Auth(account)));
    ASSERT_EQ(reply.status, 200);
    // Both chapter_reward_diamons and chapter_reward_diamonds are expected, so neither spelling
    // can be dropped.
    EXPECT_EQ(KeysOf(reply.json),
              (Keys{"server_time", "daily_refresh_time", "max_free_key_count", "each_free_key_time",
                    "chapter_reward_diamons", "chapter_reward_diamonds", "extra_reward_diamonds",
                    "daily_reward_diamonds", "daily_reward_hearts", "daily_reward_hearts_max_count",
                    "show_redirect_gp_icon", "patch_version"}));
    EXPECT_EQ(reply.json["server_time"], "2024-05-01 23:00:59");
    // Midnight is 59 minutes and 1 second away and falls on the next date. A refresh time counted
    // as 24 hours from now would give 23:00:59 instead.
    EXPECT_EQ(reply.json["daily_refresh_time"], "2024-05-02 00:00:00");
    EXPECT_EQ(reply.json["daily_reward_hearts"], 5);
    EXPECT_EQ(reply.json["daily_reward_hearts_max_count"], 3);
    EXPECT_EQ(reply.json["patch_version"], "1.0.0");
}

TEST_F(EndpointsTest, CatalogueReplyHasTheBookKeysAndLeavesPricesOut) {
    Account account = harness.NewAccount();
    Reply reply = harness.Post("book/getBookList", ServerHarness::With(harness.Auth(account)));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(KeysOf(reply.json), (Keys{"banner_list", "category_list"}));
    EXPECT_EQ(reply.json["banner_list"],
              json::parse(R"([{"banner_id":7,"book_id":1,"banner_image":"banner_1"}])"));
    // Book 1 stands in both categories, and the second one must not be merged away or dropped for
    // that.
    ASSERT_EQ(reply.json["category_list"].size(), 2u);
    const json& category = reply.json["category_list"][0];
    EXPECT_EQ(KeysOf(category), (Keys{"category_id", "category_name", "book_list"}));
    const json& book = category["book_list"][0];
    // The list has no chapter_prices, although the catalogue sets a price for chapter 2 of this
    // book. It does have chapter_id, which the catalogue does not contain, so the server has to
    // add it.
    EXPECT_EQ(KeysOf(book), (Keys{"book_id", "category_id", "chapter_id", "released_chapter", "total_chapter",
                                  "book_name", "book_image", "is_new", "is_release", "new_update"}));
    // Three chapters are released, and the reply still names chapter 1, not the latest one.
    EXPECT_EQ(book["chapter_id"], 1);
    EXPECT_EQ(book["is_new"], true);
    EXPECT_EQ(category["book_list"][1]["chapter_id"], 0);  // nothing released yet
    // The catalogue leaves is_new out for this book, and the reply must fill it in as false
    // instead of omitting the key.
    EXPECT_EQ(category["book_list"][1]["is_new"], false);
}

TEST_F(EndpointsTest, UpdatesAnswerResultAndResultCode) {
    Account account = harness.NewAccount();
    Fields save = harness.Auth(account);
    // The save carries no chapter fields and an empty key list. That is a valid request with
    // nothing to store, and it is answered like any other save.
    save.emplace_back("dependency_data", "");
    Reply saved = harness.Post("book/updateBookStatus", ServerHarness::With(save));
    EXPECT_EQ(saved.json, json::parse(R"({"result":"ok","result_code":200})"));

    Reply reward = harness.Post("updateDailyReward", ServerHarness::With(harness.Auth(account)));
    // Here result is an object with members of its own, while a save answers with the plain text
    // "ok" under the same key.
    EXPECT_EQ(KeysOf(reward.json), (Keys{"result", "result_code"}));
    EXPECT_EQ(KeysOf(reward.json["result"]), (Keys{"key", "daily_refresh_time"}));
}

}  // namespace
}  // namespace devserver::testing
