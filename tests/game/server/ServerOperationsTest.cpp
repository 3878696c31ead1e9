#include "game/server/ServerOperations.h"

#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "game/account/BookList.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"

using namespace servertest;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// A peer that answers every request with the same body, and a fresh engine talking to it.
struct Canned {
    explicit Canned(std::string body, int status = 200)
        : peer([body, status](const SeenRequest&) {
              return Peer::Reply{body, status};
          }) {
        UseServer(peer.Base());
        frames = std::make_unique<Frames>();
    }
    LogCapture log;
    Peer peer;
    std::unique_ptr<Frames> frames;

    bool Finish(ServerOperation& op) {
        return frames->StepUntil([&] { return op.Done(); });
    }
};

TEST(Operation_CheckGameVersion, ReadsTheVersionTable) {
    struct Case {
        const char* reply;
        bool success, available, supported;
    };
    // The application is 1.0.4 and runs as Android.
    const Case cases[] = {
        {R"({"aos_version": "1.0.4", "ios_version": "9.0.0", "is_maintenance": false})", true, true, true},
        {R"([{"aos_version": "1.0.5", "is_maintenance": 0}])", true, true, false},
        {R"({"aos_version": "1.0.3", "is_maintenance": true})", true, false, true},
        {R"([{"aos_version": "2.0.0", "is_maintenance": "1"}])", true, false, false},
        {R"({"aos_version": "1.x.0"})", true, true, true},
        {"maintenance page", false, true, true},
        {"[]", false, true, true},
        {R"({"aos_version": 104, "is_maintenance": true})", true, false, true},
        {"[{\"aos_version\": \"1.0.5\"}]\r\n", true, true, false},
    };
    for (const Case& c : cases) {
        Canned server(c.reply);
        engine::Settings::Current().Set("PLATFORM", "Android");
        Operation_CheckGameVersion op;
        ASSERT_TRUE(server.Finish(op)) << c.reply;
        EXPECT_EQ(op.apiSuccess, c.success) << c.reply;
        EXPECT_EQ(op.serverAvailable, c.available) << c.reply;
        EXPECT_EQ(op.versionSupported, c.supported) << c.reply;
    }
}

TEST(Operation_CheckGameVersion, AMistypedFieldKeepsItsValueWithAWarning) {
    Canned server(R"({"aos_version": 104})");
    Operation_CheckGameVersion op;
    ASSERT_TRUE(server.Finish(op));
    EXPECT_TRUE(op.apiSuccess && op.versionSupported);
    EXPECT_TRUE(server.log.Contains(LogLevel::Warning,
                                    "[Operation_CheckGameVersion] Reply field 'aos_version' has "
                                    "the wrong type; it keeps its value"));
}

TEST(Operation_CheckGameVersion, TakesTheIOSVersionOnIOSOnly) {
    for (const auto& [platform, supported] : {std::pair{"iOS", false}, {"Linux", true}, {"Android", true}}) {
        Canned server(R"({"aos_version": "1.0.0", "ios_version": "1.1.0"})");
        engine::Settings::Current().Set("PLATFORM", platform);
        Operation_CheckGameVersion op;
        ASSERT_TRUE(server.Finish(op));
        EXPECT_EQ(op.versionSupported, supported) << platform;
    }
}

TEST(Operation_GetGameConfigs, NeedsAServerTimeAndKeepsOneLoadedBefore) {
    Canned server(R"({"daily_reward_hearts": 2})");
    {
        Operation_GetGameConfigs op("u1", "t1");
        ASSERT_TRUE(server.Finish(op));
        EXPECT_FALSE(op.apiSuccess);
        EXPECT_EQ(GameConfig::Instance()->DailyRewardHearts(), 2);
    }
    GameConfig::Instance()->ApplyJson(nlohmann::json{{"server_time", "2024-05-01 10:00:00"}});
    Operation_GetGameConfigs again("u1", "t1");
    ASSERT_TRUE(server.Finish(again));
    EXPECT_TRUE(again.apiSuccess);

    Canned wrapped(R"([{"server_time": "2024-05-01", "patch_version": "1.2.0"}])");
    Operation_GetGameConfigs op("u1", "t1");
    ASSERT_TRUE(wrapped.Finish(op));
    EXPECT_TRUE(op.apiSuccess);
    EXPECT_EQ(GameConfig::Instance()->AssetBundle_Patch_Version(), "1.2.0");
}

TEST(Operation_GetBookList, NeedsAtLeastOneCategory) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"banner_list": [{"banner_id": 1, "book_id": 2}], "category_list": []})", false},
        {R"({"category_list": [{"category_id": 1, "book_list": [{"book_id": 3, "chapter_id": 2}]}]})", true},
        {"not json", false},
        {R"({"category_list": 5})", false},
    };
    for (const auto& [reply, success] : cases) {
        Canned server(reply);
        Operation_GetBookList op("u1", "t1");
        ASSERT_TRUE(server.Finish(op)) << reply;
        EXPECT_EQ(op.apiSuccess, success) << reply;
    }
}

TEST(ResultOperations, AnyReplyThatDecodesIsASuccessWhateverItsCode) {
    const ChapterStatus status{.book_id = 1, .chapter_id = 2, .chapter_index = 14};
    const std::vector<std::function<std::unique_ptr<ResultOperation>()>> makers{
        [] { return std::make_unique<Operation_StartChapter>("u1", "t1", 1, 2); },
        [] { return std::make_unique<Operation_RestartChapter>("u1", "t1", 1, 2); },
        [] { return std::make_unique<Operation_CompleteChapter>("u1", "t1", 1, 2, true); },
        [&] { return std::make_unique<Operation_SaveChapter>("u1", "t1", status, nullptr); },
    };
    for (const auto& make : makers) {
        Canned server(R"({"result": "saved", "result_code": 500})", 500);
        auto op = make();
        ASSERT_TRUE(server.Finish(*op));
        EXPECT_TRUE(op->apiSuccess);
        EXPECT_EQ(op->resultCode, 500);
        EXPECT_EQ(op->result, "saved");

        Canned broken("<h1>500</h1>", 500);
        auto failed = make();
        ASSERT_TRUE(broken.Finish(*failed));
        EXPECT_FALSE(failed->apiSuccess);
    }
}

TEST(ResultOperations, TheActionsSendTheirActionTypes) {
    Canned server(R"({"result": "", "result_code": 0})");
    Operation_StartChapter start("u1", "t1", 1, 3);
    Operation_RestartChapter restart("u1", "t1", 1, 3);
    Operation_CompleteChapter complete("u1", "t1", 1, 3, false);
    Operation_CompleteChapter doubled("u1", "t1", 1, 3, true);
    ASSERT_TRUE(server.frames->StepUntil(
        [&] { return start.Done() && restart.Done() && complete.Done() && doubled.Done(); }));
    std::multiset<std::string> types;
    for (const auto& seen : server.peer.Requests()) {
        for (const auto& [name, value] : seen.form)
            if (name == "action_type")
                types.insert(value);
    }
    EXPECT_EQ(types, (std::multiset<std::string>{"book_start", "book_reset", "book_complete",
                                                 "book_complete_extra_reward"}));
}

TEST(Operation_GetDailyReward, SetsTheBalanceOnlyWhenGranted) {
    {
        Canned server(
            R"({"result": {"key": 15, "daily_refresh_time": "2024-05-02 00:00:00"}, "result_code": 200})");
        PlayerAccount* account = PlayerAccount::Instance();
        account->ApplyAccountReply(nlohmann::json{{"key_count", 3}});
        std::vector<std::pair<int, int>> heard;
        account->keyCountChanged.Add([&](int o, int n) { heard.emplace_back(o, n); });
        Operation_GetDailyReward op("u1", "t1");
        ASSERT_TRUE(server.Finish(op));
        EXPECT_TRUE(op.apiSuccess);
        EXPECT_EQ(account->KeyCount(), 15);
        EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{3, 15}}));
        EXPECT_TRUE(server.log.Contains(LogLevel::Info, "[Operation_GetDailyReward] result_code : 200"));
    }
    // Refused, unreadable, or granted without saying the new balance: the balance stays.
    for (const char* reply :
         {R"({"result": {"key": 15}, "result_code": 400})", "nope", R"({"result": "x", "result_code": 200})",
          R"({"result": {"key": "many"}, "result_code": 200})"}) {
        Canned server(reply);
        PlayerAccount* account = PlayerAccount::Instance();
        account->ApplyAccountReply(nlohmann::json{{"key_count", 3}});
        bool heard = false;
        account->keyCountChanged.Add([&](int, int) { heard = true; });
        Operation_GetDailyReward op("u1", "t1");
        ASSERT_TRUE(server.Finish(op)) << reply;
        EXPECT_EQ(op.apiSuccess, std::string_view(reply).ends_with("200}")) << reply;
        EXPECT_EQ(account->KeyCount(), 3) << reply;
        EXPECT_FALSE(heard) << reply;
    }
}

TEST(EndpointOperations, OfflineEveryOperationFinishesAsFailedAndLogsTheErrorOnce) {
    const ChapterStatus status{.book_id = 1, .chapter_id = 1};
    const std::vector<std::function<std::unique_ptr<ServerOperation>()>> makers{
        [] { return std::make_unique<Operation_CheckGameVersion>(); },
        [] { return std::make_unique<Operation_Login>("", ""); },
        [] { return std::make_unique<Operation_GetGameConfigs>("u1", "t1"); },
        [] { return std::make_unique<Operation_GetBookList>("u1", "t1"); },
        [] { return std::make_unique<Operation_StartChapter>("u1", "t1", 1, 1); },
        [&] { return std::make_unique<Operation_SaveChapter>("u1", "t1", status, nullptr); },
        [] { return std::make_unique<Operation_GetDailyReward>("u1", "t1"); },
    };
    for (const auto& make : makers) {
        LogCapture log;
        engine::RawListener closed(/*listening=*/false);
        UseServer(closed.Url());
        Frames f;
        auto op = make();
        ASSERT_TRUE(f.StepUntil([&] { return op->Done(); }));
        auto* login = dynamic_cast<Operation_Login*>(op.get());
        EXPECT_FALSE(login ? login->loginSuccess : dynamic_cast<EndpointOperation&>(*op).apiSuccess);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

TEST(EndpointOperations, AnOperationDroppedBeforeItsReplyIgnoresIt) {
    Canned server(R"({"result": "", "result_code": 0})");
    bool replied = false;
    APICaller::Instance()->ReplyReceived.Add([&](const APICall&, const APIReply&) { replied = true; });
    auto op = std::make_unique<Operation_StartChapter>("u1", "t1", 1, 1);
    op.reset();
    ASSERT_TRUE(server.frames->StepUntil([&] { return replied; }));
    server.frames->h.Step();
}

}  // namespace
