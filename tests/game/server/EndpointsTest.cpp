/*
 * Checks the requests meant for the game server without sending them: the URL and form fields of
 * the endpoint calls, the handling of the base URL setting, the names of user actions and the
 * version comparison. The calls read the base URL and application version from the current
 * settings, so the fixture installs these before each of its tests. Forms are lists of pairs, so a
 * field in the wrong place fails a comparison just as a wrong value does.
 */
#include "game/server/Endpoints.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "game/account/ChapterStatus.h"
#include "game/account/KeyValuePair.h"
#include "game/server/ServerOperations.h"

using engine::FormFields;

namespace {

class EndpointsTest : public ::testing::Test {
protected:
    void SetUp() override { useBase("http://game.test/"); }
    // Replaces the whole current settings object, not just one key, which is why the version is
    // set again each time. A test may call it repeatedly to switch the base.
    static void useBase(const char* base) {
        engine::Settings settings;
        settings.Set("GAME_SERVER_URL", base);
        settings.Set("APP_VERSION", "1.0.4");
        engine::Settings::SetCurrent(std::move(settings));
    }
    // The fields that open the form of calls made for a logged-in player. The upgrade check and
    // getAccount differ in fields or order, so their cases spell out the full list.
    static FormFields common() {
        return {{"user_id", "u1"},
                {"token", "t1"},
                {"app_version", "1.0.4"},
                {"platform_type", "a"},
                {"language_code", "en"}};
    }
    // The call's own fields go after the common ones, in the order given.
    static FormFields withCommon(FormFields more) {
        FormFields all = common();
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
};

TEST_F(EndpointsTest, EveryEndpointPostsItsFieldsInOrderToItsPath) {
    // The `id` of 9 appears nowhere in the expected form; only the book, chapter, index and game
    // name are sent.
    const ChapterStatus status{
        .id = 9, .book_id = 2, .chapter_id = 7, .chapter_index = 31, .game_name = "Velorath"};
    const std::vector<KeyValuePair> keys{{"choice_1", "2"}};
    // Content and price are left at their defaults, which still travel, as an empty string and
    // "0".
    const UserAction restart{.book_id = 1, .chapter_id = 3, .action_type = UserActionType::book_reset};
    const UserAction complete{.book_id = 4,
                              .chapter_id = 1,
                              .action_type = UserActionType::book_complete_extra_reward,
                              .action_content = "x",
                              .price = 12};
    const std::string root = "http://game.test/Vantrel/public/index.php/v1/";
    // Each pair holds the call as made and the call as expected. The update of a book's status
    // appears twice, the second time with null pointers: its book fields are then left out, but
    // `dependency_data` is still sent empty.
    const std::pair<APICall, APICall> cases[] = {
        {API_ForceUpgrade::CreateAPICall(),
         {root + "forceUpgrade",
          FormFields{{"app_version", "1.0.4"}, {"platform_type", "a"}, {"language_code", "en"}}}},
        {API_GetAccount::CreateAPICall("", "fb-1", ""),
         {root + "acc/getAccount", FormFields{{"user_id", ""},
                                              {"facebook_id", "fb-1"},
                                              {"app_version", "1.0.4"},
                                              {"platform_type", "a"},
                                              {"language_code", "en"},
                                              {"token", ""}}}},
        {API_GetGameConfig::CreateAPICall("u1", "t1"), {root + "getGameConfig", common()}},
        {API_GetBookList::CreateAPICall("u1", "t1"), {root + "book/getBookList", common()}},
        {API_UpdateBookStatus::CreateAPICall("u1", "t1", &status, &keys),
         {root + "book/updateBookStatus",
          withCommon({{"book_id", "2"},
                      {"chapter_id", "7"},
                      {"chapter_index", "31"},
                      {"game_name", "Velorath"},
                      {"dependency_data", R"([{"dependency_key":"choice_1","dependency_value":"2"}])"}})}},
        {API_UpdateBookStatus::CreateAPICall("u1", "t1", nullptr, nullptr),
         {root + "book/updateBookStatus", withCommon({{"dependency_data", ""}})}},
        {API_UpdateUserAction::CreateAPICall("u1", "t1", restart),
         {root + "book/updateUserAction", withCommon({{"book_id", "1"},
                                                      {"chapter_id", "3"},
                                                      {"action_type", "book_reset"},
                                                      {"action_content", ""},
                                                      {"price", "0"}})}},
        {API_UpdateUserAction::CreateAPICall("u1", "t1", complete),
         {root + "book/updateUserAction", withCommon({{"book_id", "4"},
                                                      {"chapter_id", "1"},
                                                      {"action_type", "book_complete_extra_reward"},
                                                      {"action_content", "x"},
                                                      {"price", "12"}})}},
        {API_UpdateDailyReward::CreateAPICall("u1", "t1"), {root + "updateDailyReward", common()}},
    };
    for (const auto& [made, expected] : cases) {
        EXPECT_EQ(made.APIURL, expected.APIURL);
        EXPECT_EQ(made.PostForm, expected.PostForm) << made.APIURL;
    }
}

TEST_F(EndpointsTest, AnEmptyKeyListSendsAnEmptyArray) {
    // An empty list differs from a null one: it is sent as "[]", while null gives an empty string.
    const std::vector<KeyValuePair> none;
    const APICall call = API_UpdateBookStatus::CreateAPICall("u1", "t1", nullptr, &none);
    EXPECT_EQ(call.PostForm->back(), (std::pair<std::string, std::string>{"dependency_data", "[]"}));
}

TEST_F(EndpointsTest, ABaseWithoutASchemeGetsHttpAndOtherSchemesStay) {
    const std::pair<const char*, const char*> cases[] = {
        {"game.test/", "http://game.test/x"},
        {"127.0.0.1:8080/", "http://127.0.0.1:8080/x"},
        {"localhost:8080/", "http://localhost:8080/x"},
        {"http://game.test/", "http://game.test/x"},
        {"https://game.test/", "https://game.test/x"},
        {"HTTPS://game.test/", "HTTPS://game.test/x"},
        // A setting written without its closing slash.
        {"http://game.test/api", "http://game.test/api/x"},
    };
    for (const auto& [base, url] : cases) {
        // The base is read when the URL is built, so changing the settings between calls is
        // enough.
        useBase(base);
        EXPECT_EQ(APICaller::RequestURL("x"), url) << base;
    }
}

TEST(UserActionType, TravelsByName) {
    EXPECT_EQ(UserActionTypeName(UserActionType::book_start), "book_start");
    EXPECT_EQ(UserActionTypeName(UserActionType::book_complete), "book_complete");
    // A value without a name is sent as its number, here "42".
    EXPECT_EQ(UserActionTypeName(static_cast<UserActionType>(42)), "42");
}

TEST(VersionCheck, ComparesThePartsAsNumbers) {
    struct Case {
        const char* application;
        const char* required;
        bool supported;
    };
    // Parts are compared from the left and the first difference decides: 1.10.0 passes 1.2.0
    // because 10 is more than 2, though as text it would sort lower. A missing or unreadable part
    // does not block the player, so 1.0 passes 1.0.1 and 1.x.0 passes 1.2.0. An earlier part still
    // decides first: 1.1.0 fails 1.2.beta on 1 against 2. A part of -1 is read as a number below 0
    // and fails.
    const Case cases[] = {
        {"1.10.0", "1.2.0", true}, {"1.2.2", "1.2.3", false},    {"1.9.9", "2.0.0", false},
        {"1.2.3", "1.2.3", true},  {"2.0.0", "1.99.99", true},   {"1.0", "1.0.1", true},
        {"1.x.0", "1.2.0", true},  {"1.1.0", "1.2.beta", false}, {"1.3.0", "1.2.beta", true},
        {"", "1.0.0", true},       {"1.0.0", "", true},          {"1.-1.0", "1.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Operation_CheckGameVersion::VersionSupported(c.application, c.required), c.supported)
            << c.application << " vs " << c.required;
}

}  // namespace
