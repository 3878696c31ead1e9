// Logins, tokens and maintenance.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

using json = nlohmann::ordered_json;

// Checks the development server's account rules by posting to its endpoints: which account a login
// resolves to, when credentials are refused with 101, and when maintenance answers 102. Tests that
// cover several endpoints loop over the list below, and Request joins the credentials under test
// to the fields FieldsFor gives for that endpoint. Replies are judged by their JSON, and a further
// login then shows what the server kept. Tests on the fixture start from a default harness, while
// the startup tests build their own because their options are given at construction.
const std::vector<std::string> authenticatedEndpoints = {"getGameConfig", "book/getBookList",
                                                         "book/updateBookStatus", "book/updateUserAction",
                                                         "updateDailyReward"};

// The fields each authenticated endpoint needs besides user_id and token.
Fields FieldsFor(const std::string& endpoint) {
    if (endpoint == "book/updateBookStatus")
        return {{"dependency_data", R"([{"dependency_key":"A","dependency_value":"1"}])"}};
    if (endpoint == "book/updateUserAction")
        return {{"book_id", "1"},
                {"chapter_id", "1"},
                {"action_type", "book_complete"},
                {"action_content", ""},
                {"price", "0"}};
    // The other three listed endpoints need nothing extra. An endpoint added to the list with
    // required fields of its own needs a branch above, or its reply may be about the missing
    // fields instead of the credentials.
    return {};
}

// Puts the credentials first and the endpoint's own fields after them. An empty user ID or token
// still goes in as an empty field, which the wrong-credentials table relies on.
Fields Request(const std::string& userId, const std::string& token, const std::string& endpoint) {
    Fields fields{{"user_id", userId}, {"token", token}};
    for (auto& field : FieldsFor(endpoint))
        fields.push_back(field);
    return ServerHarness::With(fields);
}

class AccountsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a moved clock or a maintenance switch does
    // not carry over to the next one.
    ServerHarness harness;
};

TEST_F(AccountsTest, AFirstLoginMakesAnAccountWithARandomIdAndToken) {
    // Two empty IDs name no account, so the server has to create one.
    Reply reply = harness.Post("acc/getAccount", ServerHarness::With({{"user_id", ""}, {"facebook_id", ""}}));
    ASSERT_EQ(reply.status, 200);
    std::string userId = reply.json["user_id"];
    std::string token = reply.json["token"];
    EXPECT_TRUE(IsVersion4Uuid(userId)) << userId;
    EXPECT_TRUE(IsHexToken(token)) << token;
    EXPECT_EQ(reply.json["is_first_login"], true);
    EXPECT_EQ(reply.json["key_count"], 10);
    EXPECT_EQ(reply.json["daily_reward_times"], 3);
    EXPECT_EQ(reply.json["bookStatusData"], json::array());

    // A set drops duplicates, so the first account plus 20 more give 21 entries only if no ID or
    // token repeats.
    std::set<std::string> ids{userId}, tokens{token};
    for (int i = 0; i < 20; ++i) {
        Account other = harness.NewAccount();
        ids.insert(other.userId);
        tokens.insert(other.token);
    }
    EXPECT_EQ(ids.size(), 21u);
    EXPECT_EQ(tokens.size(), 21u);
}

TEST_F(AccountsTest, AKnownUserIdLogsIntoItsAccountWithTheSameToken) {
    Account account = harness.NewAccount();
    // The clock moves on by a minute, so login_date becomes 10:01:00 while create_date must stay
    // at 10:00:00.
    harness.now += 60;
    json again = harness.Login(account);
    EXPECT_EQ(again["user_id"], account.userId);
    EXPECT_EQ(again["token"], account.token);
    EXPECT_EQ(again["is_first_login"], false);
    EXPECT_EQ(again["create_date"], "2024-05-01 10:00:00");
    EXPECT_EQ(again["login_date"], "2024-05-01 10:01:00");

    // Sending the right token with the login is fine; a wrong one is refused.
    Fields withToken =
        ServerHarness::With({{"user_id", account.userId}, {"facebook_id", ""}, {"token", account.token}});
    EXPECT_EQ(harness.Post("acc/getAccount", withToken).json["user_id"], account.userId);
    Fields wrongToken =
        ServerHarness::With({{"user_id", account.userId}, {"facebook_id", ""}, {"token", "f00"}});
    EXPECT_EQ(harness.Post("acc/getAccount", wrongToken).json["status_code"], 101);
}

TEST_F(AccountsTest, AKnownFacebookIdLogsIntoItsAccount) {
    Account linked = harness.NewAccount("fb-1001");
    EXPECT_EQ(harness.Login(linked)["facebook_id"], "fb-1001");

    // A new device: no user ID, the same social login.
    Reply fromNewDevice =
        harness.Post("acc/getAccount", ServerHarness::With({{"user_id", ""}, {"facebook_id", "fb-1001"}}));
    EXPECT_EQ(fromNewDevice.json["user_id"], linked.userId);
    EXPECT_EQ(fromNewDevice.json["token"], linked.token);

    // A device that had a guest account of its own switches to the social account.
    Account guest = harness.NewAccount();
    // Both IDs name an existing account here, and the Facebook one wins. The guest account is
    // neither merged nor linked: its own login afterwards still has an empty facebook_id.
    Reply fromGuest = harness.Post(
        "acc/getAccount", ServerHarness::With({{"user_id", guest.userId}, {"facebook_id", "fb-1001"}}));
    EXPECT_EQ(fromGuest.json["user_id"], linked.userId);
    EXPECT_EQ(harness.Login(guest)["facebook_id"], "");
}

TEST_F(AccountsTest, AnUnknownFacebookIdIsLinkedToTheAccountThatLogsInWithIt) {
    Account account = harness.NewAccount();
    Reply reply = harness.Post("acc/getAccount",
                               ServerHarness::With({{"user_id", account.userId}, {"facebook_id", "fb-77"}}));
    EXPECT_EQ(reply.json["user_id"], account.userId);
    EXPECT_EQ(reply.json["facebook_id"], "fb-77");
    // Logging in with the Facebook ID alone shows that the link was stored, not just echoed in the
    // reply above.
    Reply later =
        harness.Post("acc/getAccount", ServerHarness::With({{"user_id", ""}, {"facebook_id", "fb-77"}}));
    EXPECT_EQ(later.json["user_id"], account.userId);
}

TEST_F(AccountsTest, AnUnknownUserIdGetsANewAccountAndAMalformedOneIsRefused) {
    Reply unknown = harness.Post(
        "acc/getAccount",
        ServerHarness::With({{"user_id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"facebook_id", ""}}));
    ASSERT_EQ(unknown.status, 200);
    // A well-formed but unknown ID is not adopted; the new account gets an ID from the server.
    EXPECT_NE(unknown.json["user_id"], "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(unknown.json["is_first_login"], true);

    Reply malformed =
        harness.Post("acc/getAccount", ServerHarness::With({{"user_id", "42"}, {"facebook_id", ""}}));
    // A malformed ID fails in the HTTP status as well as in the body, unlike refused credentials,
    // which come back with status 200.
    EXPECT_EQ(malformed.status, 400);
    EXPECT_EQ(malformed.json["status_code"], 400);
}

TEST_F(AccountsTest, EveryAuthenticatedEndpointAnswers101ToAWrongUserOrTokenAndChangesNothing) {
    Account account = harness.NewAccount();
    Account other = harness.NewAccount();
    json before = harness.Login(account);
    struct Credentials {
        const char* what;
        std::string userId;
        std::string token;
    };
    // Each row breaks one thing. The other account's token is genuine, so looking up the token
    // without its user would wrongly pass, and the shortened and lengthened tokens catch a
    // comparison that stops at a common prefix.
    const Credentials wrong[] = {
        {"a wrong token", account.userId, std::string(64, 'a')},
        {"another account's token", account.userId, other.token},
        {"the token cut short", account.userId, account.token.substr(0, 63)},
        {"the token with more", account.userId, account.token + "0"},
        {"an empty token", account.userId, ""},
        {"an unknown user", "0f8fad5b-d9cb-469f-a165-70867728950e", account.token},
        {"an empty user", "", account.token},
    };
    // Five endpoints with seven sets of credentials make 35 requests, all of which must be
    // refused.
    for (const std::string& endpoint : authenticatedEndpoints) {
        for (const Credentials& c : wrong) {
            Reply reply = harness.Post(endpoint, Request(c.userId, c.token, endpoint));
            EXPECT_EQ(reply.status, 200) << endpoint << ", " << c.what;
            EXPECT_EQ(reply.json["status_code"], 101) << endpoint << ", " << c.what << ": " << reply.body;
        }
    }
    json after = harness.Login(account);
    // These two fields describe the login itself, so they are copied over from the earlier reply;
    // everything else must match exactly.
    after["login_date"] = before["login_date"];
    after["is_first_login"] = before["is_first_login"];
    EXPECT_EQ(after, before);
}

TEST_F(AccountsTest, MaintenanceIsReportedByTheVersionCheckAndAnswers102Elsewhere) {
    Account account = harness.NewAccount();
    // The account has to exist before this switch, since logins are answered with 102 from here
    // on.
    harness.Server().SetMaintenance(true);
    Reply version = harness.Post("forceUpgrade", ServerHarness::With({}));
    EXPECT_EQ(version.json["is_maintenance"], true);
    EXPECT_EQ(harness.Post("acc/getAccount", ServerHarness::With({{"user_id", ""}, {"facebook_id", ""}}))
                  .json["status_code"],
              102);
    // The credentials are valid this time, so the 102 can only come from maintenance.
    for (const std::string& endpoint : authenticatedEndpoints)
        EXPECT_EQ(
            harness.Post(endpoint, Request(account.userId, account.token, endpoint)).json["status_code"], 102)
            << endpoint;
    // The default of 0 makes a reply without status_code fail the comparison instead of throwing.
    EXPECT_EQ(harness.Login(account).value("status_code", 0), 102);

    harness.Server().SetMaintenance(false);
    EXPECT_EQ(harness.Post("forceUpgrade", ServerHarness::With({})).json["is_maintenance"], false);
    EXPECT_EQ(harness.Login(account)["user_id"], account.userId);
    EXPECT_EQ(harness.Login(account)["bookDependencyData"], json::array());  // nothing was saved meanwhile
}

TEST(AccountsStartupTest, RequiringTheLoginTokenRefusesALoginByUserIdAlone) {
    ServerHarness harness([](ServerOptions& o) { o.rules.requireLoginToken = true; });
    Account account = harness.NewAccount("fb-5");  // a first login names no account
    auto login = [&](const std::string& token) {
        return harness.Post(
            "acc/getAccount",
            ServerHarness::With({{"user_id", account.userId}, {"facebook_id", ""}, {"token", token}}));
    };
    EXPECT_EQ(login(account.token).json["user_id"], account.userId);
    EXPECT_EQ(login("").json["status_code"], 101);
    EXPECT_EQ(login("ab").json["status_code"], 101);
    // Leaving the token field out altogether is refused just like sending it empty.
    EXPECT_EQ(
        harness
            .Post("acc/getAccount", ServerHarness::With({{"user_id", account.userId}, {"facebook_id", ""}}))
            .json["status_code"],
        101);
}

TEST(AccountsStartupTest, TheMaintenanceOptionStartsInMaintenance) {
    ServerHarness harness([](ServerOptions& o) { o.maintenance = true; });
    EXPECT_EQ(harness.Post("forceUpgrade", ServerHarness::With({})).json["is_maintenance"], true);
}

TEST(AccountsStartupTest, TheVersionCheckComparesVersionsByNumber) {
    ServerHarness harness([](ServerOptions& o) { o.rules.androidVersion = "1.2.0"; });
    struct Case {
        const char* version;
        bool force;
    };
    // As text 1.10.0 would sort before 1.2.0, but by number 10 is above 2, so no upgrade is
    // forced. An equal version passes too. 1.1.9 is too old because its second part decides before
    // the 9 is reached.
    for (Case c : {Case{"1.10.0", false}, Case{"1.2.0", false}, Case{"1.1.9", true}, Case{"0.9.9", true}}) {
        Reply reply = harness.Post(
            "forceUpgrade", {{"app_version", c.version}, {"platform_type", "a"}, {"language_code", "en"}});
        EXPECT_EQ(reply.json["is_force_upgrade"], c.force) << c.version;
        EXPECT_EQ(reply.json["aos_version"], "1.2.0");
    }
}

}  // namespace
}  // namespace devserver::testing
