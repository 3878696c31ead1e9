/*
 * Checks the server's life as a whole: starting, naming its addresses, stopping, starting again on
 * the same database, and refusing to start. The running cases go through ServerHarness, while the
 * refusals call GameServer::Start directly and read its result, which holds either a server or an
 * error text. Stop must end open connections and may be called twice.
 */
#include "devserver/GameServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

TEST(GameServerTest, StartsOnAnEphemeralLoopbackPortAndNamesItsUrls) {
    ServerHarness harness;
    int port = harness.Server().Port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(harness.Server().BaseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(harness.Server().ContentUrl(), "http://127.0.0.1:" + std::to_string(port) + "/vantrel2bundle/");
    Reply reply = harness.Post("forceUpgrade", ServerHarness::With({}));
    EXPECT_EQ(reply.status, 200);
}

TEST(GameServerTest, ARestartOnTheSamePortAndDatabaseKeepsAccounts) {
    ServerHarness harness([](ServerOptions& o) { o.durableCommits = true; });
    int port = harness.Server().Port();
    Account account = harness.NewAccount();
    harness.Server().Stop();
    harness.Server().Stop();  // a second stop does nothing
    EXPECT_FALSE(harness.Post("forceUpgrade", ServerHarness::With({})).answered);

    harness.Restart();
    // The port was picked at the first start, and the restart has to come back on it, so that a
    // client can go on using the address it has.
    EXPECT_EQ(harness.Server().Port(), port);
    nlohmann::json again = harness.Login(account);
    EXPECT_EQ(again["user_id"], account.userId);
    // The token is the old one too, so a client that was logged in before the restart can carry on
    // with what it holds.
    EXPECT_EQ(again["token"], account.token);
}

TEST(GameServerTest, StopClosesConnectionsThatAreKeptAlive) {
    ServerHarness harness;
    httplib::Client client("127.0.0.1", harness.Server().Port());
    client.set_tcp_nodelay(true);  // as the game's HTTP client does
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Post(std::string(endpointPrefix) + "forceUpgrade", FormEncode(ServerHarness::With({})),
                            "application/x-www-form-urlencoded"));
    // The connection is idle and open; Stop must not wait for it to time out.
    harness.Server().Stop();
    // With its old connection closed the client can try to open a new one, but nobody listens on
    // the port now, so the result is empty.
    EXPECT_FALSE(client.Post(std::string(endpointPrefix) + "forceUpgrade",
                             FormEncode(ServerHarness::With({})), "application/x-www-form-urlencoded"));
}

TEST(GameServerTest, RefusesToStartWithABadSetup) {
    ScratchDir dir;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a server tries to read it.
    std::ofstream(dir.File("broken.json"))
        << R"({"banner_list": [], "category_list": [{"category_id": "x"}]})";
    struct Case {
        const char* what;
        std::function<void(ServerOptions&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"no database", [](ServerOptions& o) { o.dbPath.clear(); }, "no database file"},
        {"a catalogue file that is not there",
         [&](ServerOptions& o) { o.catalogPath = dir.File("none.json"); }, "cannot be read"},
        {"a catalogue of the wrong shape", [&](ServerOptions& o) { o.catalogPath = dir.File("broken.json"); },
         "category_list[0].category_id is not an integer"},
        {"a content folder that is not there", [&](ServerOptions& o) { o.contentDir = dir.File("none"); },
         "not a folder"},
        {"a malformed fault plan", [](ServerOptions& o) { o.faults = "explode:3"; }, "unknown fault"},
        {"a database that cannot be made", [&](ServerOptions& o) { o.dbPath = dir.File("none/game.db"); },
         "open"},
    };
    // Each round starts from options that would do and then makes one change, so the error can be
    // tied to that change. The text is matched in part, which leaves room for paths and system
    // messages around it.
    for (const Case& c : cases) {
        ServerOptions options;
        options.dbPath = dir.File("game.db");
        options.log = [](std::string_view) {};
        c.change(options);
        auto started = GameServer::Start(options);
        EXPECT_FALSE(started.server) << c.what;
        EXPECT_NE(started.error.find(c.error), std::string::npos) << c.what << ": " << started.error;
    }
}

TEST(GameServerTest, ABusyPortIsReported) {
    ServerHarness first;
    ScratchDir dir;
    ServerOptions options;
    // The second server has a database of its own, so the port is the one thing the two have in
    // common.
    options.dbPath = dir.File("game.db");
    options.port = first.Server().Port();
    auto started = GameServer::Start(options);
    EXPECT_FALSE(started.server);
    EXPECT_NE(started.error.find("cannot listen"), std::string::npos) << started.error;
}

}  // namespace
}  // namespace devserver::testing
