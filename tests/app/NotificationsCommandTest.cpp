/*
 * Drives the notifications command, desktop delivery and a profile run against a notification
 * store in a temporary folder, then checks the printed text, the child process's arguments or the
 * notice bar. Tests open the store directly to plant records, and the command or the run must then
 * find them through the file. The notice bar test goes through a process-wide current store
 * instead, set before the engine steps and cleared before the store is destroyed. PATH and
 * XDG_DATA_HOME belong to the whole process, so tests that change them copy the old value first
 * and put it back at the end.
 */
#include "app/NotificationsCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/NotificationDisplay.h"
#include "app/RunCommand.h"
#include "engine/Harness.h"
#include "engine/Settings.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/PushService.h"
#include "game/popup/NotificationBar.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAppId = "3f6c2a9e-5b1d-4e8a-9c7f-2d4b6a8e1c03";

class NotificationsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps two tests, or two test processes running side by side,
        // out of the same folder. The name comes from the running test, so this works in SetUp but
        // not in a static initializer.
        folder =
            fs::temp_directory_path() / ("velorath-notifications-cli-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can be reused, so leftovers of an interrupted run are removed before the
        // folder is made.
        fs::remove_all(folder);
        fs::create_directories(folder);
        store = (folder / "notifications.sqlite").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Both streams are emptied first, so that after a call out and err hold the text of that call
    // alone. The result is the command's exit status.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return NotificationsCommand(args, out, err);
    }

    fs::path folder;
    std::string store;
    std::ostringstream out, err;
};

TEST_F(NotificationsCommandTest, ListsWhatIsScheduledAndWhatWasPushed) {
    EXPECT_EQ(run({"--store", store}), 0);
    EXPECT_EQ(out.str(), "No notifications are scheduled.\n");
    // Listing must not create the store as a side effect: a missing file counts as an empty list
    // with status 0.
    EXPECT_FALSE(fs::exists(store));
    {
        // The inner scope closes this handle before the command opens the same path. The due time
        // of 4'000'000'000 lies in the year 2096 and exceeds a signed 32-bit integer, so the entry
        // stays pending and a narrowed time would show up in the JSON check below.
        auto opened = engine::NotificationStore::Open(store);
        opened->AddLocal("0", "Velorath", "Go get your daily free diamonds!\U0001F48E", 4'000'000'000, 1);
    }
    // The text begins like an option and contains shell syntax. It must be taken whole as the
    // value of --push, neither triggering the help nor being expanded.
    ASSERT_EQ(run({"--push", "--help; $(id) A new chapter!", "--app-id", kAppId, "--store", store}), 0)
        << err.str();
    EXPECT_EQ(out.str(), "Sent push message 2 to " + std::string(kAppId) + "\n");

    ASSERT_EQ(run({"--json", "--store", store}), 0);
    // The JSON output is one object per line, not an array, so each line is parsed by itself. The
    // push was added second but is expected first, which means the listing does not follow
    // insertion order.
    std::istringstream lines(out.str());
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    const auto push = nlohmann::json::parse(first);
    EXPECT_EQ(push["source"], "push");
    EXPECT_EQ(push["app_id"], kAppId);
    EXPECT_EQ(push["state"], "pending");
    EXPECT_EQ(push["body"], "--help; $(id) A new chapter!");
    const auto local = nlohmann::json::parse(second);
    EXPECT_EQ(local["channel"], "0");
    EXPECT_EQ(local["title"], "Velorath");
    EXPECT_EQ(local["deliver_at_unix"], 4'000'000'000);
    EXPECT_EQ(local["body"], "Go get your daily free diamonds!\U0001F48E");

    ASSERT_EQ(run({"--store", store}), 0);
    EXPECT_NE(out.str().find("  pending  local on channel 0  Velorath: Go get your daily free diamonds!"),
              std::string::npos)
        << out.str();
}

// The pair of February dates checks the calendar: 29 February is accepted in 2024, a leap year,
// and refused in 2023. The other refusals are hour 24, a missing time, a trailing zone letter, a
// wrong separator and empty text.
TEST(RunWallClock, ReadsALocalDateAndTimeAndRefusesAnythingElse) {
    EXPECT_TRUE(ParseLocalDateTime("2023-02-28T22:00:00"));
    EXPECT_TRUE(ParseLocalDateTime("2024-02-29 07:05:09"));
    for (const char* bad : {"2023-02-29T22:00:00", "2023-02-28T24:00:00", "2023-02-28",
                            "2023-02-28T22:00:00Z", "2023-02-28x22:00:00", ""})
        EXPECT_FALSE(ParseLocalDateTime(bad)) << bad;
}

TEST_F(NotificationsCommandTest, RefusesBadArgumentsAndIdentifiers) {
    // The rows cover a missing value, a malformed app id, an app id without a push, two modes at
    // once, an empty path and an unknown option. No row may be empty, because front() labels a
    // failure.
    const std::vector<std::vector<std::string>> bad = {
        {"--push"},           {"--push", "hi", "--app-id", "not-an-app"},
        {"--app-id", kAppId}, {"--json", "--push", "hi"},
        {"--store", ""},      {"--frobnicate"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 2) << args.front();
        EXPECT_TRUE(err.str().starts_with("velorath notifications: ")) << err.str();
    }
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("--push TEXT"), std::string::npos);
}

// A stand-in notify-send that writes each argument it gets on a line of its own.
TEST_F(NotificationsCommandTest, DesktopNotificationsRunNotifySendWithTheTextAsPlainArguments) {
    const fs::path program = folder / "notify-send";
    const fs::path record = folder / "arguments.txt";
    {
        // The scope closes the script before it is started; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(program);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
               << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    const pid_t pid =
        DesktopNotifier::StartNotifySend(program.string(), "Velorath", "-u critical; $(touch pwned)");
    ASSERT_GT(pid, 0);
    int status = 0;
    // Waiting for the child ensures that the record is completely written before it is read, and
    // leaves no zombie process.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::ifstream in(record);
    std::stringstream got;
    got << in.rdbuf();
    // The "--" ends option parsing, so a body starting with "-u" stays text. One line per argument
    // also proves that the body was not split at its spaces.
    EXPECT_EQ(got.str(), "--app-name=Velorath\n--\nVelorath\n-u critical; $(touch pwned)\n");
    // The relative name refers to the working directory, where a shell expanding the body would
    // have created the file.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(NotificationsCommandTest, WithoutNotifySendTheNoticeBarShowsTheNotification) {
    const char* savedPath = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = savedPath ? savedPath : "";
    // The search path is now just the test folder, which holds no notify-send, so the lookup comes
    // back empty and delivery has to use the bar.
    setenv("PATH", folder.string().c_str(), 1);
    EXPECT_EQ(DesktopNotifier::FindNotifySend(), "");

    engine::Harness harness;
    auto* bar = harness.engine().CreateObject("Notices")->AddComponent<NotificationBar>();
    std::vector<std::string> notices;
    bar->NoticeShown.Add([&](const std::string& text) { notices.push_back(text); });
    auto file = engine::NotificationStore::Open(store);
    engine::NotificationStore::SetCurrent(file.get());
    // A due time of 0 is long past, so a single step is enough to deliver it.
    file->AddLocal("0", "Velorath", "Dravo: Tonight you\u2019re gonna be mine!", 0, 0);
    DesktopNotifier notifier(StartNotificationDelivery(harness.engine()));
    harness.Step();
    engine::NotificationStore::SetCurrent(nullptr);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(notices, std::vector<std::string>{"Dravo: Tonight you\u2019re gonna be mine!"});
}

}  // namespace

namespace {

// A run with a profile shows from the user's notification file what falls due, once, as an event.
TEST_F(NotificationsCommandTest, ARunWithAProfileWritesWhatFallsDueAsAnEventOnce) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string saved = savedData ? savedData : "";
    setenv("XDG_DATA_HOME", folder.string().c_str(), 1);
    engine::Settings::Current().Set("PROFILE_STORE_DIR", folder.string());
    {
        // The default path is asked for after XDG_DATA_HOME has been redirected. The scope closes
        // the store again before the runs open it.
        auto file = engine::NotificationStore::Open(engine::NotificationStore::DefaultPath());
        file->AddLocal("0", "Velorath", "Go get your daily free diamonds!\U0001F48E", 0, 0);
        engine::PushService::Send(*file, kAppId, "Velorath", "no client yet", 0);
        // The count is stored as Unix seconds, so the parsed time point has to count in seconds.
        // Parsing here and in --wall-clock uses local time on both sides, which makes the test
        // independent of the time zone.
        const auto evening = ParseLocalDateTime("2030-01-01T19:00:00");
        ASSERT_TRUE(evening);
        file->AddLocal("0", "Velorath", "at seven", (*evening).time_since_epoch().count(), 0);
    }
    const std::string script = std::string(VELORATH_SOURCE_DIR) + "/tests/data/scripts/three_rows.json";
    // Both runs get identical arguments and the same starting clock. Only the state saved in the
    // store can make the second one silent.
    for (int runs = 0; runs < 2; ++runs) {
        std::ostringstream transcript, errors;
        // Eight seconds from 18:59:55 reach 19:00:03, just past the entry due at 19:00:00.
        ASSERT_EQ(RunCommand({script, "--profile", "notifications", "--max-seconds", "8", "--wall-clock",
                              "2030-01-01 18:59:55"},
                             transcript, errors),
                  0)
            << errors.str();
        const bool shown =
            transcript.str().find(R"("event": "Notification", "source": "local", "channel": "0", )"
                                  R"("title": "Velorath", "body": "Go get your daily free )") !=
            std::string::npos;
        EXPECT_EQ(shown, runs == 0) << transcript.str();
        EXPECT_EQ(transcript.str().find("no client yet"), std::string::npos);
        // Due five seconds into the run, it shows at the first poll after that.
        if (runs == 0) {
            EXPECT_NE(transcript.str().find(R"({"t": 5.017, "event": "Notification", "source": "local", )"
                                            R"("channel": "0", "title": "Velorath", "body": "at seven"})"),
                      std::string::npos)
                << transcript.str();
        }
    }
    auto file = engine::NotificationStore::Open(engine::NotificationStore::DefaultPath());
    const auto all = file->List();
    // The size is asserted, not merely expected, because the indexing below would otherwise run
    // past the end. The push stays pending: the run delivers local entries and leaves it alone.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].state, engine::NotificationState::Shown);
    EXPECT_EQ(all[1].state, engine::NotificationState::Pending);
    EXPECT_EQ(all[2].state, engine::NotificationState::Shown);
    // An unset variable differs from an empty one, so it is removed again if it was absent before.
    if (savedData)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
