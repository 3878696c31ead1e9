// The reminders of the start-up scene in `velorath run --game`, against the reference server started
// here: scheduled into the user's notification file and shown as events once they fall due.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/NotificationDisplay.h"
#include "app/RunCommand.h"
#include "devserver/GameServer.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/PushService.h"
#include "game/engagement/DailyNotification.h"

namespace {

namespace fs = std::filesystem;

// Runs the start-up scene in this process against a server that keeps its files in a temporary
// folder, then checks reminders and pushes in two places: the Notification events of the
// transcript and the rows left in the notification store. A test first puts a push or a profile
// value in place, then calls notificationsOfARun, then reads the store back with stored. Settings
// and XDG_DATA_HOME belong to the whole process, so SetUp remembers both and TearDown puts them
// back.
constexpr const char* kAppId = "3f6c2a9e-5b1d-4e8a-9c7f-2d4b6a8e1c03";

class GameRunNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        saved = engine::Settings::Current();
        const char* data = std::getenv("XDG_DATA_HOME");
        // An unset variable is kept apart from an empty one, so that TearDown knows whether to set
        // it again or remove it.
        savedData = data ? std::optional<std::string>(data) : std::nullopt;
        dir = fs::temp_directory_path() /
              ("velorath-gamerun-notifications-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder's name holds the process id and the test's name, which keeps parallel runs
        // apart. An earlier process may have had the same id, so leftovers go first.
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "Android" / "1.0.0");
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("PLATFORM", "Android");
        settings.Set("APP_VERSION", "1.0.0");
        settings.Set("CONTENT_CACHE_DIR", (dir / "cache").string());
        settings.Set("PROFILE_STORE_DIR", (dir / "profiles").string());
        settings.Set("PUSH_APP_ID", kAppId);
        devserver::ServerOptions options;
        options.dbPath = (dir / "game.db").string();
        options.contentDir = (dir / "content").string();
        options.durableCommits = false;
        options.log = [](std::string_view) {};
        auto started = devserver::GameServer::Start(options);
        // A fatal failure here makes gtest skip the test body, so the tests can use server without
        // checking it. TearDown still runs.
        ASSERT_TRUE(started.server) << started.error;
        server = std::move(started.server);
    }
    void TearDown() override {
        // The server goes before the folder that holds its database.
        server.reset();
        engine::Settings::SetCurrent(saved);
        if (savedData)
            setenv("XDG_DATA_HOME", savedData->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // With an error code the removal does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The title screen only, from ten seconds before seven in the evening.
    std::vector<nlohmann::json> notificationsOfARun() {
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand({"--game", "--server", server->BaseUrl(), "--profile", "ada", "--max-seconds",
                              "12", "--wall-clock", "2030-01-01T18:59:50"},
                             out, err),
                  0)
            << err.str();
        std::vector<nlohmann::json> shown;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            // Parsing without exceptions turns a line that is not JSON into a discarded value,
            // which is skipped.
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (!event.is_discarded() && event.value("event", "") == "Notification")
                shown.push_back(event);
        }
        return shown;
    }
    std::vector<engine::StoredNotification> stored() {
        return engine::NotificationStore::Open(engine::NotificationStore::DefaultPath())->List();
    }

    engine::Settings saved;
    std::optional<std::string> savedData;
    fs::path dir;
    std::unique_ptr<devserver::GameServer> server;
};

TEST_F(GameRunNotifications, TheEveningReminderShowsAtSevenAndAPushAsSoonAsTheClientConnects) {
    {
        // The block ends this handle's life before the run opens the store for itself.
        auto file = engine::NotificationStore::Open(engine::NotificationStore::DefaultPath());
        ASSERT_GT(engine::PushService::Send(*file, kAppId, "Velorath", "A new chapter is out!", 0), 0);
    }
    const auto shown = notificationsOfARun();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["source"], "push");
    EXPECT_EQ(shown[0]["body"], "A new chapter is out!");
    EXPECT_LT(shown[0]["t"].get<double>(), 1.1);
    EXPECT_EQ(shown[1]["source"], "local");
    EXPECT_EQ(shown[1]["channel"], "0");
    EXPECT_EQ(shown[1]["title"], "Velorath");
    // The run starts at 18:59:50, so seven o'clock is 10 s in. The upper bound leaves about a
    // second for the event to appear, inside the run's 12 s.
    EXPECT_GE(shown[1]["t"].get<double>(), 10.0);
    EXPECT_LT(shown[1]["t"].get<double>(), 11.1);
    const DailyNotification daily;
    EXPECT_NE(
        std::find(daily.Contents().begin(), daily.Contents().end(), shown[1]["body"].get<std::string>()),
        daily.Contents().end());

    // The comeback reminder waits in the file for two days from now.
    const auto all = stored();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].state, engine::NotificationState::Pending);
    // The evening reminder falls due 10 s after the start and this one two days after it: 172800 -
    // 10 = 172790 s apart.
    EXPECT_EQ(all[2].deliverAt - all[1].deliverAt, 2 * 86400 - 10);
}

TEST_F(GameRunNotifications, WithTheSwitchOffNothingIsScheduledAndAPushIsMuted) {
    // The profile must be the one the run is given, "ada", and the value must be there before the
    // run starts.
    engine::SqliteKeyValueStore::Open(engine::ProfileStorePath((dir / "profiles").string(), "ada"))
        ->SetInt("NOTIFICATION", 0);
    {
        auto file = engine::NotificationStore::Open(engine::NotificationStore::DefaultPath());
        engine::PushService::Send(*file, kAppId, "Velorath", "A new chapter is out!", 0);
    }
    EXPECT_TRUE(notificationsOfARun().empty());
    const auto all = stored();
    // The one row is the push sent above: the run added no reminder, and the push stays on file as
    // muted.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].state, engine::NotificationState::Muted);
}

}  // namespace
