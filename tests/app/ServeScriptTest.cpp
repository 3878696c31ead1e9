// scripts/serve: the reference server with the demo book on loopback, started as a player starts it,
// answering on a free port, keeping its database in the data folder and stopping cleanly on a signal.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandOutput.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kServe = std::string(VELORATH_SOURCE_DIR) + "/scripts/serve";

// One run of scripts/serve, with the test's build folder and the environment given; its build lines go
// to a file, its stdout is read up to the line with the server's address.
class Serve {
public:
    Serve(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const fs::path& buildLog) {
        std::vector<std::string> env{"VELORATH_BUILD_DIR=" + std::string(VELORATH_BUILD_DIR)};
        env.insert(env.end(), environment.begin(), environment.end());
        for (char** e = environ; *e; ++e)
            if (!std::string(*e).starts_with("XDG_DATA_HOME=") &&
                !std::string(*e).starts_with("VELORATH_BUILD_DIR="))
                env.emplace_back(*e);
        std::vector<std::string> args{"bash", kServe};
        args.insert(args.end(), arguments.begin(), arguments.end());

        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, buildLog.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        stdoutPipe = fdopen(out[0], "r");
        // The server names its address on its first line; the script execs it, so the pid is the server's.
        char line[512];
        while (pid > 0 && stdoutPipe && std::fgets(line, sizeof line, stdoutPipe)) {
            const std::string text = line;
            const std::string marker = "listening on ";
            if (auto at = text.find(marker); at != std::string::npos) {
                base = text.substr(at + marker.size());
                base.erase(base.find_last_not_of("\r\n") + 1);
                port = std::atoi(base.substr(base.rfind(':') + 1).c_str());
                break;
            }
        }
    }
    ~Serve() {
        if (pid > 0)
            Stop(SIGKILL);
        if (stdoutPipe)
            std::fclose(stdoutPipe);
    }

    // The exit status after the signal, or -1 when it did not exit by itself.
    int Stop(int signal) {
        if (pid <= 0)
            return -1;
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    json Post(const std::string& endpoint, httplib::Params fields) {
        fields.emplace("app_version", "1.0.0");
        fields.emplace("platform_type", "a");
        fields.emplace("language_code", "en");
        httplib::Client client("127.0.0.1", port);
        auto reply = client.Post("/Vantrel/public/index.php/v1/" + endpoint, fields);
        return reply && reply->status == 200 ? json::parse(reply->body, nullptr, false) : json();
    }

    std::string base;  // "http://127.0.0.1:PORT/", empty when the server did not start
    int port = 0;
    pid_t pid = -1;

private:
    FILE* stdoutPipe = nullptr;
};

class ServeScript : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure() && fs::exists(buildLog))
            std::printf("%s", CommandOutput("cat " + buildLog.string()).c_str());
        fs::remove_all(scratch);
    }
    const fs::path scratch = fs::path(testing::TempDir()) / ("serve_script_" + std::to_string(getpid()));
    const fs::path buildLog = [this] {
        fs::create_directories(scratch);
        return scratch / "build.log";
    }();
};

}  // namespace

TEST_F(ServeScript, AnswersOnAFreePortAndStopsCleanlyOnASignal) {
    Serve serve({"--port", "0", "--data", (scratch / "data").string(), "--quiet"}, {}, buildLog);
    ASSERT_FALSE(serve.base.empty());
    EXPECT_TRUE(serve.base.starts_with("http://127.0.0.1:")) << serve.base;

    const json version = serve.Post("forceUpgrade", {});
    EXPECT_EQ(version["is_maintenance"], false) << version;
    EXPECT_EQ(version["aos_version"], "1.0.0");
    // It serves the demo book: its catalogue and its packed content.
    const json account = serve.Post("acc/getAccount", {{"user_id", ""}, {"facebook_id", ""}});
    ASSERT_TRUE(account.contains("token"));
    const json books = serve.Post("book/getBookList", {{"user_id", account["user_id"].get<std::string>()},
                                                       {"token", account["token"].get<std::string>()}});
    EXPECT_EQ(books["category_list"][0]["book_list"][0]["book_name"], "Lanterns over Lanternreach");
    auto manifest =
        httplib::Client("127.0.0.1", serve.port).Head("/vantrel2bundle/Android/1.0.0/book/bk0_ch1");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->status, 200);

    EXPECT_EQ(serve.Stop(SIGTERM), 0);
    EXPECT_TRUE(fs::is_regular_file(scratch / "data" / "game-server.db"));
}

// Without --data the database lives in the user's data folder, and a player's account survives a
// restart of the server.
TEST_F(ServeScript, KeepsItsDatabaseInTheUsersDataFolderAcrossRestarts) {
    const std::vector<std::string> environment{"XDG_DATA_HOME=" + (scratch / "xdg").string()};
    std::string userId;
    {
        Serve serve({"--port", "0", "--quiet"}, environment, buildLog);
        ASSERT_FALSE(serve.base.empty());
        const json account = serve.Post("acc/getAccount", {{"user_id", ""}, {"facebook_id", ""}});
        ASSERT_EQ(account["is_first_login"], true);
        userId = account["user_id"];
        EXPECT_EQ(serve.Stop(SIGINT), 0);
    }
    EXPECT_TRUE(fs::is_regular_file(scratch / "xdg" / "velorath" / "game-server.db"));
    Serve again({"--port", "0", "--quiet"}, environment, buildLog);
    ASSERT_FALSE(again.base.empty());
    const json account = again.Post("acc/getAccount", {{"user_id", userId}, {"facebook_id", ""}});
    EXPECT_EQ(account["user_id"], userId);
    EXPECT_EQ(account["is_first_login"], false);
    EXPECT_EQ(again.Stop(SIGTERM), 0);
}

TEST_F(ServeScript, RefusesAnOptionWithoutItsValue) {
    for (const char* arguments : {"--port", "--data", "--port ''"}) {
        const std::string out = CommandOutput("bash " + kServe + " " + arguments + " 2>&1; echo status=$?");
        EXPECT_NE(out.find("needs a value"), std::string::npos) << arguments << ": " << out;
        EXPECT_NE(out.find("status=2"), std::string::npos) << arguments;
    }
}
