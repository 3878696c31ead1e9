/*
 * Exercises the notification store against real files on disk: what survives a reopen, what
 * happens when the file cannot be used, and how due notifications are handed out. Each test gets
 * its own empty folder from the fixture and opens stores on one path inside it, often more than
 * once, since a second Open is how a test proves that a row reached the file. Damage is made from
 * outside the store, by writing bytes, running SQL directly or putting a folder at the path, and
 * the outcome is read from the captured log and from the rows that come back.
 */
#include "engine/services/NotificationStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sqlite3.h>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::NotificationState;
using engine::NotificationStore;

class NotificationStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name go into the folder name, so tests running side by
        // side in separate processes don't share a database.
        folder =
            fs::temp_directory_path() / ("velorath-notifications-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run that had the same process id may have left its folder behind; its rows
        // would upset the exact counts below.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "notifications.sqlite").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    static engine::NotificationChannel channel() {
        engine::NotificationChannel c;
        c.id = "0";
        c.name = "Default Game Channel";
        c.description = "Generic notifications";
        c.privacy = engine::NotificationPrivacy::Private;
        return c;
    }

    fs::path folder;
    std::string path;
};

TEST_F(NotificationStoreTest, KeepsChannelsAndNotificationsAcrossARestart) {
    {
        // The inner scope destroys this store before the path is opened again, so what the second
        // store returns has to come from the file.
        auto store = NotificationStore::Open(path);
        ASSERT_TRUE(store->SaveChannel(channel()));
        EXPECT_GT(store->AddLocal("0", "Velorath", "It\u2019s Dravo!\U0001F493", 2000, 1000), 0);
        EXPECT_GT(store->AddPush("app", "News", "A new chapter!", 1500), 0);
    }
    auto reopened = NotificationStore::Open(path);
    ASSERT_EQ(reopened->Channels().size(), 1u);
    EXPECT_EQ(reopened->Channels()[0], channel());
    auto all = reopened->List();
    ASSERT_EQ(all.size(), 2u);
    // By delivery time: the push arrived at 1500, the local one is due at 2000.
    EXPECT_EQ(all[0].source, engine::NotificationSource::Push);
    EXPECT_EQ(all[0].appId, "app");
    EXPECT_EQ(all[1].body, "It\u2019s Dravo!\U0001F493");
    EXPECT_EQ(all[1].channelId, "0");
    EXPECT_EQ(all[1].deliverAt, 2000);
    EXPECT_EQ(all[1].createdAt, 1000);
    EXPECT_EQ(all[1].state, NotificationState::Pending);
}

TEST_F(NotificationStoreTest, AnUnreadableFileIsLoggedMovedAsideAndReplacedByAWorkingOne) {
    { std::ofstream(path, std::ios::binary) << "this is no database, only text that looks like one"; }
    // The capture has to exist before Open, because the error is logged during that call.
    engine::LogCapture log;
    auto store = NotificationStore::Open(path);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.Lines().back().text;
    EXPECT_TRUE(line.starts_with("Notification store '" + path + "' is unreadable (")) << line;
    EXPECT_TRUE(line.ends_with("moved aside to '" + path + ".corrupt-1' and starting empty")) << line;
    EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
    EXPECT_EQ(store->Path(), path);
    EXPECT_TRUE(store->List().empty());
    EXPECT_GT(store->AddLocal("0", "Velorath", "body", 5, 1), 0);
    // Opened a second time while the first store is still alive: finding the row shows that the
    // replacement is a real file at the original path and not just memory.
    EXPECT_EQ(NotificationStore::Open(path)->List().size(), 1u);
}

TEST_F(NotificationStoreTest, HandEditedRowsAndALaterLayoutOpenInPlaceAndACutFileIsMovedAside) {
    {
        auto store = NotificationStore::Open(path);
        // Each body holds over 100 characters, so 200 rows make more than 20,000 bytes of text;
        // that keeps the file well above the size the cutting step below asks for. Delivery times
        // run from 10000 to 10199.
        for (int i = 0; i < 200; ++i)
            store->AddLocal("0", "Velorath", "kept " + std::to_string(i) + std::string(100, '.'), 10000 + i,
                            1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Goes past the store to write what it would not write itself: an extra column, another
    // user_version, text and a blob where other types belong, the largest 64-bit integer as a
    // delivery time, and source and state numbers outside their enums.
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE notifications ADD COLUMN picture TEXT; PRAGMA user_version = 7; "
                           "INSERT INTO notifications (source, channel_id, app_id, title, body, deliver_at, "
                           "created_at, state, state_changed_at) VALUES "
                           "(5, 'x', '', X'00FF', 3.5, 'soon', 'then', 'x', -1), "
                           "(-1, 0, 0, 0, 0, 9223372036854775807, 0, 99, 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    {
        engine::LogCapture log;
        auto store = NotificationStore::Open(path);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
        const auto all = store->List();
        // The 200 rows from the loop plus the two inserted by hand: odd values don't cause a row
        // to be dropped from the list.
        ASSERT_EQ(all.size(), 202u);
        for (const auto& n : all) {
            // A number outside its enum reads as the first value.
            EXPECT_LE(static_cast<int>(n.state), 2);
            EXPECT_LE(static_cast<int>(n.source), 1);
        }
        // The kept ones fall due; the edited ones, with no time or source that means anything, never do.
        EXPECT_EQ(store->TakeDue(10000 + 199, "", NotificationState::Shown).size(), 200u);
    }

    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Half of the file must still be more than 4096 bytes, so that the cut leaves a substantial
    // piece of a database and not a mere stub.
    ASSERT_GT(whole.size(), 8192u);
    // Clears the whole folder, not just the database, so that nothing SQLite may have kept beside
    // it can help to restore the cut file.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() / 2);
    engine::LogCapture log;
    auto store = NotificationStore::Open(path);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The size matches the cut file's, so the damaged data was set aside whole and not emptied or
    // rewritten.
    EXPECT_EQ(fs::file_size(path + ".corrupt-1"), whole.size() / 2);
    EXPECT_GT(store->AddLocal("0", "Velorath", "body", 5, 1), 0);
}

TEST_F(NotificationStoreTest, AFolderInTheWayFallsBackToMemoryWithAnError) {
    // A directory now occupies the database's own path, so no file can be opened or created there.
    fs::create_directories(path);
    engine::LogCapture log;
    auto store = NotificationStore::Open(path);
    EXPECT_TRUE(
        log.ContainsSubstring(LogLevel::Error, "; keeping notifications in memory only this session"));
    EXPECT_GT(store->AddLocal("0", "Velorath", "body", 5, 1), 0);
    EXPECT_EQ(store->List().size(), 1u);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(NotificationStoreTest, TakesWhatIsDueOnceEvenAcrossTwoConnections) {
    auto game = NotificationStore::Open(path);
    auto other = NotificationStore::Open(path);
    // Added out of order, "late" before "early", so the order checked below has to come from the
    // delivery times and not from insertion.
    game->AddLocal("0", "Velorath", "late", 200, 0);
    game->AddLocal("0", "Velorath", "early", 100, 0);
    game->AddLocal("0", "Velorath", "tomorrow", 90000, 0);
    other->AddPush("mine", "Velorath", "for us", 50);
    other->AddPush("theirs", "Velorath", "for another app", 50);

    // At time 200 this takes the push for "mine" (50) and the local ones at 100 and 200.
    // "tomorrow" is not due yet, and the push for "theirs" is due but has another app id.
    auto due = game->TakeDue(200, "mine", NotificationState::Shown);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].body, "for us");
    EXPECT_EQ(due[1].body, "early");
    EXPECT_EQ(due[2].body, "late");
    EXPECT_EQ(due[2].state, NotificationState::Shown);
    EXPECT_EQ(due[2].stateChangedAt, 200);
    // The first connection's change of state is visible to the second, so the same three are not
    // delivered twice.
    EXPECT_TRUE(other->TakeDue(200, "mine", NotificationState::Shown).empty());
    // Without a push client only local notifications are taken.
    auto later = other->TakeDue(100000, "", NotificationState::Muted);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].body, "tomorrow");
    EXPECT_EQ(later[0].state, NotificationState::Muted);
    // Of the five rows three are now Shown and one Muted; the one still Pending is the push for
    // "theirs", which neither call asked for.
    auto all = game->List();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const auto& n) { return n.state == NotificationState::Pending; }),
              1);
}

}  // namespace
