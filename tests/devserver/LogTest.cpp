// What the server writes to its log about requests, good and bad.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

// Sends tokens by the routes a request offers, as value, field name, user_id, query and path, in
// good and bad requests, and then searches the log for them.
TEST(LogTest, NoLineCarriesATokenOrAWholeAccountId) {
    ServerHarness harness([](ServerOptions& o) { o.faults = "drop@getBookList"; });
    std::vector<Account> accounts{harness.NewAccount(), harness.NewAccount("fb-9")};
    // A reference into the vector, which must not grow after this or the reference would dangle.
    const Account& a = accounts[0];
    std::string prefix(endpointPrefix);
    auto withAuth = [&](Fields more) {
        Fields fields = harness.Auth(a);
        fields.insert(fields.end(), more.begin(), more.end());
        return ServerHarness::With(fields);
    };

    harness.Login(a);
    harness.Post("getGameConfig", withAuth({}));
    harness.Post("book/getBookList", withAuth({}));  // dropped
    harness.Post("book/updateBookStatus", withAuth({{"dependency_data", "[]"}}));
    harness.Post("book/updateBookStatus", withAuth({{"dependency_data", "[{"}}));  // refused
    harness.Post("updateDailyReward", withAuth({}));
    // The id of one account with the token of the other, so both belong to real accounts and still
    // do not fit together.
    harness.Post("getGameConfig", ServerHarness::With({{"user_id", a.userId}, {"token", accounts[1].token}}));
    harness.Post("getGameConfig", ServerHarness::With({{"user_id", a.token}, {"token", a.token}}));
    harness.Post("getGameConfig", {{"user_id", a.userId}, {"token", a.token}});  // fields missing
    harness.PostRaw(prefix + "getGameConfig?token=" + a.token, FormEncode(withAuth({})));
    harness.PostRaw(prefix + a.token, FormEncode(withAuth({})));
    harness.PostRaw(prefix + "getGameConfig", a.token + "=" + a.token + "&" + a.token + "=1");
    harness.PostRaw(prefix + "getGameConfig", FormEncode(withAuth({})) + "&token=" + a.token);
    harness.PostRaw(prefix + "getGameConfig", "token=" + a.token + "&x=%zz");
    harness.PostRaw(prefix + "getGameConfig", FormEncode(withAuth({{"big", std::string(300 * 1024, 'x')}})));
    RawExchange(harness.Server().Port(),
                "GET /vantrel2bundle/" + a.token + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    RawExchange(harness.Server().Port(), "GET /" + a.token + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    // Maintenance comes last, because the requests above need to reach their own answers first.
    harness.Server().SetMaintenance(true);
    harness.Post("getGameConfig", withAuth({}));

    std::vector<std::string> lines = harness.LogLines();
    // Without enough lines the search below would pass by finding nothing to look at.
    ASSERT_GE(lines.size(), 15u);
    for (const std::string& line : lines) {
        for (const Account& account : accounts) {
            EXPECT_EQ(line.find(account.token), std::string::npos) << line;
            // The first 16 characters count as a leak too, so shortening a token is not enough.
            // For the account id the whole text is what must not appear: its first 8 characters
            // are expected further down, to tell users apart.
            EXPECT_EQ(line.find(account.token.substr(0, 16)), std::string::npos) << line;
            EXPECT_EQ(line.find(account.userId), std::string::npos) << line;
        }
    }
    // The log still tells what happened.
    auto has = [&](const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("POST getGameConfig 200 user " + a.userId.substr(0, 8)));
    EXPECT_TRUE(has("POST book/getBookList dropped by the fault plan"));
    EXPECT_TRUE(has("POST book/updateBookStatus 400"));
    EXPECT_TRUE(has("dependency_data is not a JSON array"));
    EXPECT_TRUE(has("unknown user_id or wrong token"));
    EXPECT_TRUE(has("POST getGameConfig 413"));
    EXPECT_TRUE(has("the server is under maintenance"));
}

TEST(LogTest, QuietLogsOnlyRefusals) {
    ServerHarness harness([](ServerOptions& o) { o.logRequests = false; });
    Account account = harness.NewAccount();
    harness.Login(account);
    harness.Post("getGameConfig", ServerHarness::With({{"user_id", account.userId}, {"token", "wrong"}}));
    std::vector<std::string> lines = harness.LogLines();
    // Making the account and logging in are accepted and must leave no line, so the one line is
    // the refused token. The ASSERT also guards the access to lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("wrong token"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace devserver::testing
