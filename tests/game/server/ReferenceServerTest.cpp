// The game's server code against the reference server, started in this process on a loopback port.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ReferenceServer.h"
#include "ServerTestSupport.h"
#include "game/account/BookList.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/server/ServerOperations.h"

using namespace servertest;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// The member order matters: the log exists before the server starts, and the overlays and frames
// are destroyed before the server and the log they may still use.
struct ReferenceServerTest : ::testing::Test {
    LogCapture log;
    ReferenceServer server;
    std::unique_ptr<Frames> frames;
    std::unique_ptr<Overlays> overlays;
    PlayerAccount* account = nullptr;

    // The server address is set before the frames are created, the overlays need the engine inside
    // the frames, and the account is fetched last, when both exist.
    void SetUp() override {
        UseServer(server.Base());
        frames = std::make_unique<Frames>();
        overlays = std::make_unique<Overlays>(frames->h.engine());
        account = PlayerAccount::Instance();
    }
    void TearDown() override { expectNoTokenInAnyLog(); }

    template <class Op>
    void finish(Op& op) {
        // A failed assertion here leaves only this helper, so the calling test carries on with its
        // next line.
        ASSERT_TRUE(frames->StepUntil([&] { return op.Done(); }));
    }
    // An empty id asks the server for a new player; passing an existing id loads that player
    // again. The token of every login is kept for the check in TearDown.
    void login(const std::string& userID = "") {
        Operation_Login op(userID, "");
        finish(op);
        ASSERT_TRUE(op.loginSuccess);
        tokens.push_back(account->Token());
    }
    // No line the game or the server logged holds a token this test saw.
    void expectNoTokenInAnyLog() {
        std::vector<std::string> lines = server.LogLines();
        for (const auto& line : log.Lines())
            lines.push_back(line.text);
        for (const std::string& token : tokens) {
            // An empty token would be found in every line and a very short one could match by
            // chance, so the length is checked before the search.
            ASSERT_GE(token.size(), 16u);
            for (const std::string& line : lines)
                EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }

    std::vector<std::string> tokens;
};

TEST_F(ReferenceServerTest, ThePlayerLogsInPlaysSavesAndClaimsARewardEndToEnd) {
    engine::Settings::Current().Set("APP_VERSION", "1.0.0");
    Operation_CheckGameVersion version;
    finish(version);
    EXPECT_TRUE(version.apiSuccess && version.serverAvailable && version.versionSupported);

    login();
    const std::string userID = account->UserID();
    EXPECT_FALSE(userID.empty());
    // Ten keys at the start and fifteen after the reward below: the difference of five is what the
    // claim has to bring.
    EXPECT_EQ(account->KeyCount(), 10);

    Operation_GetGameConfigs config(userID, account->Token());
    finish(config);
    EXPECT_TRUE(config.apiSuccess);
    EXPECT_FALSE(GameConfig::Instance()->ServerTime().empty());

    Operation_GetBookList books(userID, account->Token());
    finish(books);
    ASSERT_TRUE(books.apiSuccess);
    ASSERT_NE(BookList::Instance()->TryFindBook(1), nullptr);
    EXPECT_EQ(BookList::Instance()->TryFindBook(1)->bookChapterProgress(), 1);

    Operation_StartChapter start(userID, account->Token(), 1, 1);
    finish(start);
    EXPECT_TRUE(start.apiSuccess);

    // Kept until after the second login, where comparing it with the new record proves that the
    // list was rebuilt from the server's reply and not just left over in memory.
    auto record = account->GetSaveData(1, 1);
    record->chapter_index = 30;
    record->game_name = "Velorath";
    // The quote and the semicolon would break text that is pasted unescaped into JSON or into a
    // database statement, so getting the name back unchanged covers the whole way there and back.
    account->SaveBookStatus(record,
                            std::vector<KeyValuePair>{{"route", "a"}, {"PLAYERNAME", "Ada's \"; DROP"}});
    // Saving runs in the background, so the test waits for it to drain before completing the same
    // chapter.
    ASSERT_TRUE(frames->StepUntil([&] { return account->PendingSaves() == 0; }));

    Operation_CompleteChapter complete(userID, account->Token(), 1, 1, false);
    finish(complete);
    EXPECT_TRUE(complete.apiSuccess);

    Operation_GetDailyReward reward(userID, account->Token());
    finish(reward);
    EXPECT_TRUE(reward.apiSuccess);
    EXPECT_EQ(account->KeyCount(), 15);

    // A login from a fresh start of the game gets back everything the server now holds.
    login(userID);
    EXPECT_EQ(account->UserID(), userID);
    auto saved = account->GetSaveData(1, 1);
    EXPECT_NE(saved, record) << "the reply replaced the list";
    EXPECT_EQ(saved->chapter_index, 30);
    EXPECT_TRUE(saved->is_completed_chapter);
    EXPECT_EQ(saved->progressStatus(), Progress::Completed);
    EXPECT_EQ(account->GetKeyValue("route"), "a");
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "Ada's \"; DROP");

    Operation_GetBookList again(userID, account->Token());
    finish(again);
    // Progress was 1 at the first fetch. It moves to 2 only after chapter 1 has been completed and
    // the list fetched again.
    EXPECT_EQ(BookList::Instance()->TryFindBook(1)->bookChapterProgress(), 2);
}

TEST_F(ReferenceServerTest, AWrongTokenTakesThePlayerBackToLoginAndTheOperationNeverEnds) {
    login();
    // Well formed but never issued by the server, so the refusal is about its value and not its
    // shape.
    Operation_GetBookList books(account->UserID(), "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(frames->StepUntil([&] { return overlays->Alert() != nullptr; }));
    EXPECT_EQ(overlays->Alert()->Content(),
              "Seems you are disconnected from the network! Please Login again!");
    overlays->Alert()->Press("Okay");
    ASSERT_TRUE(
        frames->StepUntil([&] { return frames->h.engine().FindObject("LoginPage") != nullptr; }, 400));
    // A few more frames after the scene change give a late completion the chance to show itself
    // before Done() is checked.
    frames->h.Step(10);
    EXPECT_FALSE(books.Done());
}

TEST_F(ReferenceServerTest, UnderMaintenanceTheVersionCheckSaysSoAndOtherCallsAlert) {
    login();
    // Switched on after the login, which needs ordinary replies.
    server.Server().SetMaintenance(true);
    Operation_CheckGameVersion version;
    finish(version);
    // The call itself succeeded, since the version check treats maintenance as an answer and
    // reports it through serverAvailable. The configuration call below has no such result and
    // stays unfinished behind the alert.
    EXPECT_TRUE(version.apiSuccess);
    EXPECT_FALSE(version.serverAvailable);
    EXPECT_TRUE(version.versionSupported);

    Operation_GetGameConfigs config(account->UserID(), account->Token());
    ASSERT_TRUE(frames->StepUntil([&] { return overlays->Alert() != nullptr; }));
    EXPECT_EQ(overlays->Alert()->Content(), "The server is under maintenace!");
    EXPECT_FALSE(config.Done());
}

TEST_F(ReferenceServerTest, ASaveWhileTheServerIsDownIsRetriedOnOkayOnceItIsBackAndItsKeysMergedOnce) {
    login();
    auto record = account->GetSaveData(1, 2);
    record->chapter_index = 12;
    server.Stop();
    account->SaveBookStatus(record, std::vector<KeyValuePair>{{"route", "b"}});
    ASSERT_TRUE(frames->StepUntil([&] { return overlays->Alert() != nullptr; }));
    EXPECT_EQ(overlays->Alert()->Content(), "Seems you are disconnected from the network! Please try again!");
    // The unsent save is stored in the preferences as well as counted as pending, and it stays
    // there until the server has accepted it. Its keys are not merged into the account before
    // then, so "route" still reads as empty.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_TRUE(LoadingBar::IsLoading());
    EXPECT_EQ(account->GetKeyValue("route"), "");
    // Nothing is retried before the player says so, however long the alert stays up.
    frames->h.Step(300);
    EXPECT_EQ(account->PendingSaves(), 1);

    // The server returns on the same port, so the address set in SetUp still holds, and on the
    // same database, so the player and the token are still known.
    server.Restart();
    overlays->Alert()->Press("Okay");
    ASSERT_TRUE(frames->StepUntil([&] { return account->PendingSaves() == 0; }));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PlayerAccount::PersistKey_CachedSave));
    // Comparing the whole list, not just looking up "route", would reveal a second entry if the
    // failed attempt and the retry had both merged their keys.
    EXPECT_EQ(*account->BookDependencyData(), (std::vector<KeyValuePair>{{"route", "b"}}));
    EXPECT_FALSE(LoadingBar::IsLoading());

    // Repeats the comparison on data loaded from the server, which shows that the save was stored
    // there once as well.
    login(account->UserID());
    EXPECT_EQ(*account->BookDependencyData(), (std::vector<KeyValuePair>{{"route", "b"}}));
    EXPECT_EQ(account->GetSaveData(1, 2)->chapter_index, 12);
}

}  // namespace
