// The store under concurrent writers, and what a broken store answers.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

using json = nlohmann::ordered_json;

// Eight clients each save 25 times to an account of their own and to a shared one. Every save
// carries its own key name, such as k3_7 for client 3 and save 7, so a lost save shows up as a
// missing key: the shared account must end with 8 * 25 = 200.
TEST(StorageTest, ConcurrentSavesAreAllKeptBesideRequestsThatUndoThemselves) {
    ServerHarness harness([](ServerOptions& o) {
        o.threads = 10;
        // Chapter 2 of book 9 is listed at 1000 so that the purchase below is refused. The saves
        // go to book 1, which this catalogue does not hold.
        o.catalogText = R"({"banner_list": [], "category_list": [{"category_id": 1, "category_name": "c",
            "book_list": [{"book_id": 9, "category_id": 1, "released_chapter": 2, "total_chapter": 2,
                           "book_name": "b", "book_image": "i", "chapter_prices": {"2": 1000}}]}]})";
    });
    constexpr int clients = 8;
    constexpr int savesEach = 25;
    Account shared = harness.NewAccount();
    std::vector<Account> own;
    for (int i = 0; i < clients; ++i)
        own.push_back(harness.NewAccount());

    std::vector<std::thread> threads;
    // Each saving thread writes only its own element, so no lock is needed. The counts are read
    // after the threads have been joined.
    std::vector<int> failures(clients, 0);
    // Meanwhile another client keeps trying a chapter it cannot pay for: each try is undone inside the
    // batch it shares with the saves, and must undo nothing of theirs.
    std::atomic<bool> saving{true};
    int refusals = 0;
    std::thread refused([&] {
        httplib::Client client("127.0.0.1", harness.Server().Port());
        client.set_tcp_nodelay(true);  // as the game's HTTP client does
        Fields fields{
            {"user_id", shared.userId},    {"token", shared.token}, {"book_id", "9"}, {"chapter_id", "2"},
            {"action_type", "book_start"}, {"action_content", ""},  {"price", "0"}};
        while (saving) {
            auto reply =
                client.Post(std::string(endpointPrefix) + "book/updateUserAction",
                            FormEncode(ServerHarness::With(fields)), "application/x-www-form-urlencoded");
            // A refusal is recognised by 104 in the body. The count must end above zero, or the
            // test would pass without an undone request ever having run beside the saves.
            if (reply && reply->body.find("104") != std::string::npos)
                ++refusals;
        }
    });
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", harness.Server().Port());
            client.set_tcp_nodelay(true);  // as the game's HTTP client does
            client.set_keep_alive(true);
            for (int s = 0; s < savesEach; ++s) {
                for (const Account* account : {&own[c], &shared}) {
                    json keys =
                        json::array({{{"dependency_key", "k" + std::to_string(c) + "_" + std::to_string(s)},
                                      {"dependency_value", std::to_string(s)}}});
                    // The chapter id gives each client a status record of its own, even in the
                    // shared account. Its chapter_index climbs from 1 to 25 in order, because a
                    // client waits for each reply, so the record must end at 25.
                    Fields fields{{"user_id", account->userId},
                                  {"token", account->token},
                                  {"book_id", "1"},
                                  {"chapter_id", std::to_string(c + 1)},
                                  {"chapter_index", std::to_string(s + 1)},
                                  {"game_name", "velorath"},
                                  {"dependency_data", keys.dump()}};
                    auto reply = client.Post(std::string(endpointPrefix) + "book/updateBookStatus",
                                             FormEncode(ServerHarness::With(fields)),
                                             "application/x-www-form-urlencoded");
                    if (!reply || reply->status != 200)
                        ++failures[c];
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The flag drops only after the last save is in, so the refused requests run for as long as
    // the saves do.
    saving = false;
    refused.join();
    EXPECT_GT(refusals, 0);
    for (int c = 0; c < clients; ++c)
        EXPECT_EQ(failures[c], 0) << c;

    json sharedState = harness.Login(shared);
    EXPECT_EQ(sharedState["bookDependencyData"].size(), static_cast<std::size_t>(clients * savesEach));
    EXPECT_EQ(sharedState["bookStatusData"].size(), static_cast<std::size_t>(clients));
    for (const json& record : sharedState["bookStatusData"])
        EXPECT_EQ(record["chapter_index"], savesEach);
    // A refused purchase that was only partly undone would show here, as a changed key count or an
    // entry in actionData.
    EXPECT_EQ(sharedState["key_count"], 10);
    EXPECT_EQ(sharedState["actionData"], json::array());
    for (int c = 0; c < clients; ++c) {
        json state = harness.Login(own[c]);
        EXPECT_EQ(state["bookDependencyData"].size(), static_cast<std::size_t>(savesEach)) << c;
        // This is an assertion that stops the test because the next line reads element 0.
        ASSERT_EQ(state["bookStatusData"].size(), 1u) << c;
        EXPECT_EQ(state["bookStatusData"][0]["chapter_index"], savesEach) << c;
    }
}

// Eight threads race to make the first login for one facebook_id. One of them creates the account
// and the others must be given the same id; a lookup and an insert that could interleave would
// make two accounts.
TEST(StorageTest, ConcurrentFirstLoginsWithOneFacebookIdMakeOneAccount) {
    ServerHarness harness([](ServerOptions& o) { o.threads = 8; });
    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start, so each can write its own slot
    // without moving the others.
    for (std::size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] {
            Reply reply = harness.Post("acc/getAccount",
                                       ServerHarness::With({{"user_id", ""}, {"facebook_id", "fb-race"}}));
            ids[i] = reply.json.value("user_id", "");
        });
    for (auto& thread : threads)
        thread.join();
    for (const std::string& id : ids)
        EXPECT_EQ(id, ids[0]);
    // Without this check, eight failed logins with empty ids would count as equal.
    EXPECT_FALSE(ids[0].empty());
}

TEST(StorageTest, ANewDatabaseHoldingTheTokensIsTheOwnersAlone) {
    ServerHarness harness;
    harness.NewAccount();
    const std::string path = harness.Options().dbPath;
    constexpr auto othersAndGroup = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    // With write-ahead logging, new rows reach the -wal file before the database file, so a token
    // may sit in either and both modes matter.
    for (const std::string& file : {path, path + "-wal"})
        EXPECT_EQ(std::filesystem::status(file).permissions() & othersAndGroup, std::filesystem::perms::none)
            << file;
}

TEST(StorageTest, AStoreFaultIsAnsweredWithTextNoEndpointDecodes) {
    ServerHarness harness;
    Account account = harness.NewAccount();
    // Another program breaks the database under the running server.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(harness.Options().dbPath.c_str(), &db), SQLITE_OK);
    // The table vanishes while the server has the database open, so the save below fails in the
    // store although its account and token are valid.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE story_keys", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    Fields save{{"user_id", account.userId},
                {"token", account.token},
                {"dependency_data", R"([{"dependency_key":"a","dependency_value":"1"}])"}};
    Reply reply = harness.Post("book/updateBookStatus", ServerHarness::With(save));
    EXPECT_EQ(reply.status, 503);
    // A body that does not parse as JSON cannot be taken for an endpoint's ordinary reply.
    EXPECT_TRUE(reply.json.is_discarded()) << reply.body;
    bool logged = false;
    // Both texts must stand on the same line, so that the storage fault can be traced to the
    // request that met it.
    for (const std::string& line : harness.LogLines())
        logged |= line.find("POST book/updateBookStatus 503") != std::string::npos &&
                  line.find("storage") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace devserver::testing
