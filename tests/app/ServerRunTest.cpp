// `velorath run --server`: the runner against the reference server started in this process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "TranscriptEvents.h"
#include "app/RunCommand.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "game/account/PlayerAccount.h"
#include "game/server/ReferenceServer.h"

// POSIX leaves this declaration to the program. RunnerProcess walks the array to copy this
// process's environment for its child.
extern char** environ;

namespace {

const std::string kScript = std::string(VELORATH_TEST_DATA) + "/scripts/three_rows.json";
const std::string kChoices = std::string(VELORATH_TEST_DATA) + "/scripts/choices.json";

using transcripttest::events;
using transcripttest::named;

// A player profile's store in a folder of the server's scratch space.
struct Profiles {
    // Points the process-wide profile setting at a folder inside the server's scratch space, so
    // the profiles a run writes are the ones Open() reads. The destructor overwrites the setting
    // again, because it would otherwise outlive the test.
    explicit Profiles(const std::filesystem::path& folder) : dir((folder / "profiles").string()) {
        std::filesystem::create_directories(dir);
        engine::Settings::Current().Set("PROFILE_STORE_DIR", dir);
    }
    ~Profiles() { engine::Settings::Current().Set("PROFILE_STORE_DIR", ""); }
    // The caller owns the store. Tests close it before they start another run on the same profile.
    std::unique_ptr<engine::KeyValueStore> Open(const std::string& profile) const {
        return engine::SqliteKeyValueStore::Open(engine::ProfileStorePath(dir, profile));
    }
    std::string dir;
};

// The order of the members matters: the server has to exist before its folder is handed to the
// profiles, and the profiles are destroyed first. GoogleTest builds a new fixture for each test,
// so accounts, profiles and collected output don't carry over.
struct ServerRun : ::testing::Test {
    servertest::ReferenceServer server;
    Profiles profiles{server.Folder()};
    // Everything the runs wrote, for the token search.
    std::string written;

    // Runs the command inside this process and returns only its standard output, while both
    // streams are added to `written`. A wrong status is a non-fatal failure that shows the error
    // stream, and the output is returned all the same.
    std::string run(std::vector<std::string> args, int expectedStatus = 0,
                    const std::string& script = kScript) {
        std::ostringstream out, err;
        // The script is the first argument, ahead of the options, so callers pass options only.
        args.insert(args.begin(), script);
        const int status = RunCommand(args, out, err);
        EXPECT_EQ(status, expectedStatus) << err.str();
        written += out.str() + err.str();
        return out.str();
    }
};

TEST_F(ServerRun, ANewPlayerLogsInAndTheKeysOfTheChapterReachTheServer) {
    const std::string out = run({"--server", server.Base(), "--chapter", "1,1", "--key", "route=a",
                                 "--profile", "ada", "--tap-every", "2"});
    const auto all = events(out);
    const auto requests = named(all, "Request");
    // Fatal, because the checks below index the first three requests.
    ASSERT_GE(requests.size(), 3u) << out;
    EXPECT_EQ(requests[0]["endpoint"], "getAccount");
    // Profile "ada" has no stored account yet, so the login goes out with neither a user id nor a
    // token. From the second request on there is a token, and the transcript shows it masked as
    // "***".
    EXPECT_EQ(requests[0]["fields"]["user_id"], "");
    EXPECT_EQ(requests[0]["fields"]["token"], "");
    EXPECT_EQ(requests[1]["endpoint"], "getGameConfig");
    EXPECT_EQ(requests[1]["fields"]["token"], "***");
    EXPECT_EQ(requests[2]["endpoint"], "updateBookStatus");
    EXPECT_EQ(requests[2]["fields"]["book_id"], "1");
    // `--key route=a` travels as the text of a JSON array holding one key and value pair.
    EXPECT_EQ(requests[2]["fields"]["dependency_data"],
              R"([{"dependency_key":"route","dependency_value":"a"}])");
    for (const auto& reply : named(all, "Reply")) {
        EXPECT_EQ(reply["network_failure"], false);
        EXPECT_EQ(reply["status_code"], 0);
    }
    const auto logins = named(all, "LoggedIn");
    ASSERT_EQ(logins.size(), 1u);
    const std::string userID = logins[0]["user_id"];
    EXPECT_EQ(named(all, "Stopped").back()["reason"], "end");

    auto store = profiles.Open("ada");
    EXPECT_EQ(store->GetString(PlayerAccount::PersistKey_UserID), userID);
    // The save was answered, so no cached copy waits to be sent again. The killed process further
    // down leaves this key behind.
    EXPECT_FALSE(store->HasKey(PlayerAccount::PersistKey_CachedSave));
    // The transcript masks the token, so its real value is read from the profile's store and then
    // searched for in the server's log and in all the output.
    const std::string token = store->GetString(PlayerAccount::PersistKey_Token);
    EXPECT_EQ(token.size(), 64u);
    // Closes the profile's database before the next run opens it.
    store.reset();

    // The next run of that profile logs into the same account with the token it kept.
    const std::string again = run({"--server", server.Base(), "--user", userID, "--profile", "ada"});
    EXPECT_EQ(named(events(again), "LoggedIn").at(0)["user_id"], userID);
    for (const std::string& line : server.LogLines())
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(written.find(token), std::string::npos);
}

TEST_F(ServerRun, APickSavedOnTheServerDecidesTheBranchWhenALaterRunFastForwards) {
    const std::string first = run({"--server", server.Base(), "--chapter", "1,1", "--profile", "ada",
                                   "--choose", "R", "--max-seconds", "4"},
                                  0, kChoices);
    const auto all = events(first);
    const auto choices = named(all, "Choice");
    ASSERT_FALSE(choices.empty()) << first;
    EXPECT_EQ(choices[0]["key"], "route");
    EXPECT_EQ(choices[0]["left"], "Harbour");
    EXPECT_EQ(choices[0]["right"], "Roof");
    EXPECT_EQ(choices[0]["side"], "right");
    EXPECT_EQ(choices[0]["row"], 200);
    // The save may stand anywhere among the requests, so all of them are searched. value()
    // supplies "" for endpoints that don't send this field. The saved value is "roof", while the
    // button's label is "Roof".
    bool saved = false;
    for (const auto& request : named(all, "Request"))
        saved = saved || request["fields"].value("dependency_data", "") ==
                             R"([{"dependency_key":"route","dependency_value":"roof"}])";
    EXPECT_TRUE(saved) << first;
    EXPECT_FALSE(named(all, "RowPlaying").empty());
    EXPECT_EQ(named(all, "RowPlaying").back()["row"], 200) << "the branch plays once the save is in";
    const std::string userID = named(all, "LoggedIn").at(0)["user_id"];

    // The next run logs in again, the pick comes back with the account, and skipping takes its branch.
    const std::string second = run({"--server", server.Base(), "--user", userID, "--profile", "ada",
                                    "--chapter", "1,1", "--skip-to", "300", "--max-seconds", "2"},
                                   0, kChoices);
    // This run gets no --choose, so row 200 straight after row 10 shows that the fast-forward took
    // the branch from the saved pick.
    std::vector<int> done;
    for (const auto& row : named(events(second), "RowDone"))
        done.push_back(row["row"]);
    ASSERT_GE(done.size(), 2u) << second;
    EXPECT_EQ(done[0], 10);
    EXPECT_EQ(done[1], 200);
}

TEST_F(ServerRun, ALoginThatFailsShowsTheNetworkAlertAndTriesAgainOnEveryOkay) {
    // The fixture has already started the server, so it is stopped here. The run still gets its
    // address, and its requests end as network failures.
    server.Stop();
    const std::string out = run({"--server", server.Base(), "--answer", "Opps=Okay", "--max-seconds", "3"});
    const auto all = events(out);
    const auto alerts = named(all, "Popup");
    // One alert belongs to the first attempt. Two more can only follow if "Okay" led to another
    // attempt each time.
    ASSERT_GE(alerts.size(), 3u) << out;
    for (const auto& alert : alerts)
        EXPECT_EQ(alert["content"], "Seems you are disconnected from the network! Please try again!");
    const auto logins = named(all, "Request");
    // Each alert follows a failed request. There may be one request more than alerts when the time
    // runs out during an attempt.
    EXPECT_GE(logins.size(), alerts.size());
    for (const auto& reply : named(all, "Reply"))
        EXPECT_EQ(reply["network_failure"], true);
    EXPECT_TRUE(named(all, "RowPlaying").empty()) << "the story waits for the login";
    EXPECT_EQ(named(all, "Stopped").back()["reason"], "time");
}

// Status 2 is the answer to unusable options: --chapter without --server, --key without --chapter,
// and a chapter that is not a pair of numbers such as "1,1".
TEST_F(ServerRun, OnlineOptionsAreChecked) {
    run({"--chapter", "1,1"}, 2);
    run({"--server", server.Base(), "--key", "a=b"}, 2);
    run({"--server", server.Base(), "--chapter", "one"}, 2);
}

// Runs the real binary with the profiles' folder, and reads its transcript line by line.
class RunnerProcess {
public:
    // Starts the child with its standard output on a pipe and its error stream discarded, so only
    // transcript lines arrive in `output`. The given options follow the fixed script argument.
    RunnerProcess(const std::vector<std::string>& args, const std::string& profileDir) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child: the pipe's write end becomes its standard output, and
        // the read end, which only the parent uses, is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The transcript is read as it is written, so each line must come out at once.
        std::vector<std::string> argv{VELORATH_BINARY, "run", kScript, "--line-buffered"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The pointers refer to the strings' own buffers, so they are collected only after `argv`
        // is complete; growing the vector later could move the strings. The same holds for `env`
        // below. Both arrays must end in a null pointer.
        std::vector<char*> cargs;
        for (auto& a : argv)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        // The child learns the profile folder from its environment. An inherited value of the same
        // variable is left out of the copy, so the name appears just once.
        std::vector<std::string> env{"VELORATH_PROFILE_STORE_DIR=" + profileDir};
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("VELORATH_PROFILE_STORE_DIR="))
                env.emplace_back(*e);
        std::vector<char*> cenv;
        for (auto& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, VELORATH_BINARY, &actions, nullptr, cargs.data(), cenv.data()), 0);
        // The parent must also close its own write end, as the next line does. While that stayed
        // open, ReadLine() would never see the end of the stream, even after the child had died.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output = ::fdopen(fds[0], "r");
    }
    // A child that was not waited for is killed and reaped here, so a test that returns early
    // leaves no process behind. After Wait() the pid is -1 and this step is skipped.
    ~RunnerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        if (output)
            std::fclose(output);
    }
    // The next line of the transcript; false at its end.
    bool ReadLine(std::string& line) {
        line.clear();
        // `c` is an int so that EOF stays distinct from every byte value.
        for (int c; (c = std::fgetc(output)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        // Text cut off before its newline still counts as a line. "a\nb" gives "a", then "b", then
        // false.
        return !line.empty();
    }
    // Call this before Wait(), which gives up the pid.
    void Kill() { ::kill(pid, SIGKILL); }
    // Blocks until the child has ended and returns the raw wait status, not an exit code.
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Marks the child as reaped, since the system may give its pid to another process.
        pid = -1;
        return status;
    }

private:
    pid_t pid = -1;
    FILE* output = nullptr;
};

TEST_F(ServerRun, AProcessKilledDuringASaveSendsItAgainAtTheNextStart) {
    std::string error;
    // The server delays its answer to updateBookStatus, so the save is still unanswered when the
    // process dies.
    ASSERT_TRUE(server.Server().AddFaults("delay=60000@updateBookStatus", error)) << error;
    std::string userID;
    {
        RunnerProcess first(
            {"--server", server.Base(), "--chapter", "1,2", "--key", "route=c", "--profile", "kim"},
            profiles.dir);
        // Killed while the server holds its save.
        for (std::string line; first.ReadLine(line);) {
            // ReadLine() drops the newline, so it is put back. The child's transcript takes part
            // in the token search at the end.
            written += line + "\n";
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.value("event", "") == "LoggedIn")
                userID = event["user_id"];
            if (event.value("event", "") == "Request" && event["endpoint"] == "updateBookStatus") {
                // The Request event alone doesn't prove that the server has the request. The fault
                // stops being pending once a request has taken it, so the kill comes after the
                // save has arrived.
                while (server.Server().PendingFaults() > 0)
                    std::this_thread::yield();
                first.Kill();
                break;
            }
        }
        first.Wait();
    }
    // The second run needs this id to log into the same account.
    ASSERT_FALSE(userID.empty());
    {
        auto store = profiles.Open("kim");
        // The unanswered save is still in the profile, with book 1 and chapter 2 from `--chapter
        // 1,2`.
        const std::string cached = store->GetString(PlayerAccount::PersistKey_CachedSave);
        EXPECT_NE(cached.find(R"("book_id":1,"chapter_id":2)"), std::string::npos) << cached;
    }

    // Neither --chapter nor --key is given, so the save in this run has to come from the cached
    // copy.
    const std::string out =
        run({"--server", server.Base(), "--user", userID, "--profile", "kim", "--max-seconds", "30"});
    const auto saves = named(events(out), "Request");
    // The login and the game config come first, then the save that is sent again.
    ASSERT_EQ(saves.size(), 3u) << out;
    EXPECT_EQ(saves[2]["endpoint"], "updateBookStatus");
    EXPECT_EQ(saves[2]["fields"]["chapter_id"], "2");
    EXPECT_EQ(saves[2]["fields"]["dependency_data"], "") << "the keys were not part of the cached copy";

    auto store = profiles.Open("kim");
    // The cached copy goes once the server has answered, so a later start doesn't send it again.
    EXPECT_FALSE(store->HasKey(PlayerAccount::PersistKey_CachedSave));
    const std::string token = store->GetString(PlayerAccount::PersistKey_Token);
    store.reset();
    // The server holds the record: the next login brings it back (in an information line of the log).
    const std::string check = run({"--server", server.Base(), "--user", userID, "--profile", "kim",
                                   "--max-seconds", "0.5", "--verbose"});
    // The backslashes are part of the text searched for: the log line is itself a string inside a
    // JSON transcript line, so its quotes are escaped.
    EXPECT_NE(check.find(R"(\"book_id\":1,\"chapter_id\":2)"), std::string::npos) << check;
    EXPECT_EQ(written.find(token), std::string::npos);
    for (const std::string& line : server.LogLines())
        EXPECT_EQ(line.find(token), std::string::npos) << line;
}

}  // namespace
