/*
 * Runs the server operations against a scripted HTTP peer on loopback and checks what they make of
 * each reply. A test points the settings at its peer, builds a fresh engine, constructs an
 * operation and steps frames until it is done, then looks at the operation's flags, the log and
 * the shared PlayerAccount or GameConfig. The order matters: settings come before the engine that
 * takes them, and both come before the operation. The first tests go through the operations one
 * kind at a time with well-formed and slightly odd replies. The later ones send the same set of
 * broken replies to all of them and check that the player's balance and unsaved progress survive.
 */
#include "game/server/ServerOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    // Brings up the peer first, then names it in the settings, then builds the engine. Each new
    // Canned replaces the current settings, so a test that needs other values sets them after
    // this.
    explicit Canned(std::string body, int status = 200)
        : peer([body, status](const SeenRequest&) {
              // The body and status are captured by value because the peer calls this from its own
              // thread after the constructor's arguments are gone.
              return Peer::Reply{body, status};
          }) {
        UseServer(peer.Base());
        frames = std::make_unique<Frames>();
    }
    // Declared first so that it already records while the peer and the engine are set up, and is
    // destroyed last.
    LogCapture log;
    Peer peer;
    // A pointer because the engine must be built after UseServer, and a plain member would be
    // constructed before the constructor's body runs. Being declared after the peer, it is
    // destroyed while the peer still serves.
    std::unique_ptr<Frames> frames;

    // Steps frames until the operation is done and passes on StepUntil's result, so callers wrap
    // it in ASSERT_TRUE: the flags mean nothing on an operation that has not ended.
    bool Finish(ServerOperation& op) {
        return frames->StepUntil([&] { return op.Done(); });
    }
};

TEST(Operation_CheckGameVersion, ReadsTheVersionTable) {
    struct Case {
        const char* reply;
        // What the operation should report, in this order: the reply was read, the server is open,
        // this application version may play. They are independent: "1.0.3" with maintenance on is
        // read and supported, yet not available.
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
    // Against 1.0.4, a table version of 1.0.5 or 2.0.0 makes the application unsupported, while
    // 1.0.3 and 1.0.4 do not. Maintenance may come as a boolean, a number or the text "1", and the
    // object may be wrapped in an array. A version given as the number 104 is passed over, but the
    // maintenance flag beside it still counts.
    for (const Case& c : cases) {
        Canned server(c.reply);
        // Repeated in every round, since the Canned above has just replaced the settings.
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
    // The version arrives as a number where text is expected. That one field is ignored, so
    // versionSupported stays true and the reply as a whole still succeeds.
    EXPECT_TRUE(op.apiSuccess && op.versionSupported);
    EXPECT_TRUE(server.log.Contains(LogLevel::Warning,
                                    "[Operation_CheckGameVersion] Reply field 'aos_version' has "
                                    "the wrong type; it keeps its value"));
}

TEST(Operation_CheckGameVersion, TakesTheIOSVersionOnIOSOnly) {
    // Only the first element has to name std::pair, as the list takes its type from it. With the
    // application at 1.0.4, the Android entry 1.0.0 passes and the iOS entry 1.1.0 does not, so
    // versionSupported tells which of the two was read.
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
        // The reply has no server_time, so the operation fails, but the hearts it does carry are
        // applied all the same.
        Operation_GetGameConfigs op("u1", "t1");
        ASSERT_TRUE(server.Finish(op));
        EXPECT_FALSE(op.apiSuccess);
        EXPECT_EQ(GameConfig::Instance()->DailyRewardHearts(), 2);
    }
    // Gives the config a time by another way. The same canned reply, still without server_time,
    // then succeeds because a time is already held.
    GameConfig::Instance()->ApplyJson(nlohmann::json{{"server_time", "2024-05-01 10:00:00"}});
    Operation_GetGameConfigs again("u1", "t1");
    ASSERT_TRUE(server.Finish(again));
    EXPECT_TRUE(again.apiSuccess);

    // A second peer and engine take over from here. This reply brings its own time, as a date
    // without a clock time, and is wrapped in an array.
    Canned wrapped(R"([{"server_time": "2024-05-01", "patch_version": "1.2.0"}])");
    Operation_GetGameConfigs op("u1", "t1");
    ASSERT_TRUE(wrapped.Finish(op));
    EXPECT_TRUE(op.apiSuccess);
    EXPECT_EQ(GameConfig::Instance()->AssetBundle_Patch_Version(), "1.2.0");
}

TEST(Operation_GetBookList, NeedsAtLeastOneCategoryAndSaysWhyItFailed) {
    struct Case {
        const char* reply;
        bool success;
        const char* warning;  // the reason in the log, on a failure
    };
    // A banner alone is not enough, and a category_list of 5 fails for the same reason as an empty
    // one. The successful row leaves out names and images, and must do so without a single
    // warning.
    const Case cases[] = {
        {R"({"banner_list": [{"banner_id": 1, "book_id": 2}], "category_list": []})", false,
         "[Operation_GetBookList] The book list has no category; it is asked for again"},
        {R"({"category_list": [{"category_id": 1, "book_list": [{"book_id": 3, "chapter_id": 2}]}]})", true,
         nullptr},
        {"not json", false, "[BookList] Reply not applied: not a JSON object"},
        {R"({"category_list": 5})", false, "[Operation_GetBookList] The book list has no category"},
    };
    for (const Case& c : cases) {
        Canned server(c.reply);
        // Opened after Canned has built its engine, so that the check for no warnings covers the
        // operation and not the set-up.
        LogCapture log;
        Operation_GetBookList op("u1", "t1");
        ASSERT_TRUE(server.Finish(op)) << c.reply;
        EXPECT_EQ(op.apiSuccess, c.success) << c.reply;
        if (c.warning)
            EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, c.warning)) << c.reply;
        else
            EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << c.reply;
    }
}

TEST(ResultOperations, AnyReplyThatDecodesIsASuccessWhateverItsCode) {
    const ChapterStatus status{.book_id = 1, .chapter_id = 2, .chapter_index = 14};
    // Typed as ResultOperation so that the test can read result and resultCode. The last maker
    // captures status by reference, which works because both live until the end of this test.
    const std::vector<std::function<std::unique_ptr<ResultOperation>()>> makers{
        [] { return std::make_unique<Operation_StartChapter>("u1", "t1", 1, 2); },
        [] { return std::make_unique<Operation_RestartChapter>("u1", "t1", 1, 2); },
        [] { return std::make_unique<Operation_CompleteChapter>("u1", "t1", 1, 2, true); },
        [&] { return std::make_unique<Operation_SaveChapter>("u1", "t1", status, nullptr); },
    };
    for (const auto& make : makers) {
        // 500 is both the HTTP status and the result_code, and the operation still counts as a
        // success. The HTML page below has the same HTTP status and fails, so what decides is
        // whether the body decodes.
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
    // All four requests are under way together. The peer's record is read once all are done,
    // because until then some may not have arrived.
    ASSERT_TRUE(server.frames->StepUntil(
        [&] { return start.Done() && restart.Done() && complete.Done() && doubled.Done(); }));
    // A multiset, since the order in which the four requests arrive is not fixed, while an action
    // type sent twice must still show up as a difference.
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
        // Done before the listener is added, so that `heard` holds nothing but the change the
        // reward makes: one call, from 3 to 15.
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
        // Success follows the result_code here, unlike in the result operations above. The last
        // two replies end in 200} and succeed although their result holds no usable key; the one
        // with 400 and the unreadable one fail. In all four the balance stays at 3 and no listener
        // is called.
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
        // A port that refuses connections, so the failure comes from the transport and there is no
        // reply to read.
        engine::RawListener closed(/*listening=*/false);
        UseServer(closed.Url());
        Frames f;
        auto op = make();
        ASSERT_TRUE(f.StepUntil([&] { return op->Done(); }));
        // Operation_Login reports through loginSuccess and the others through EndpointOperation's
        // apiSuccess. The cast to a reference throws std::bad_cast for an operation that is
        // neither, so adding such a maker needs another branch here.
        auto* login = dynamic_cast<Operation_Login*>(op.get());
        EXPECT_FALSE(login ? login->loginSuccess : dynamic_cast<EndpointOperation&>(*op).apiSuccess);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

TEST(EndpointOperations, AnOperationDroppedBeforeItsReplyIgnoresIt) {
    Canned server(R"({"result": "", "result_code": 0})");
    bool replied = false;
    // Listens at the caller rather than the operation, because this signal still comes after the
    // operation has been destroyed and so tells when the reply is in.
    APICaller::Instance()->ReplyReceived.Add([&](const APICall&, const APIReply&) { replied = true; });
    auto op = std::make_unique<Operation_StartChapter>("u1", "t1", 1, 1);
    op.reset();
    ASSERT_TRUE(server.frames->StepUntil([&] { return replied; }));
    // One more frame, so that work left over from the reply also runs with the operation gone. The
    // test has no further check: getting through this step is the result.
    server.frames->h.Step();
}

}  // namespace

// Replies no sound server sends: every operation ends, says what it could not read, and keeps what the
// player had.

namespace {

// The status matters for one entry alone, the 502 page; the rest go out as 200, so that their
// bodies have to be judged by content.
struct Hostile {
    const char* label;
    std::string body;
    int status = 200;
};

std::vector<Hostile> hostileReplies() {
    // Every field the client reads, each of the wrong type.
    const std::string wrongTypes =
        R"({"user_id": [], "token": {}, "key_count": "many", "result": [1], "result_code": "x",
            "server_time": 5, "aos_version": null, "is_maintenance": [], "category_list": {"a": 1},
            "bookStatusData": "none", "bookDependencyData": 7, "daily_reward_hearts": {}})";
    const std::string hugeNumbers =
        R"({"user_id": 1e300, "aos_version": 1e300, "category_list": -1e300, "key_count": 18446744073709551615, "result_code": -9223372036854775808,
            "result": {"key": 1e300, "daily_refresh_time": 1e300}, "daily_reward_hearts": -1e300,
            "bookStatusData": [{"id": 1e300, "book_id": 18446744073709551615, "chapter_id": -1e300}]})";
    // The wrong types go out both bare and inside an array, since the client accepts either form.
    // In the last entry the NUL sits inside a JSON string, where a raw control character is not
    // allowed.
    return {
        {"empty", ""},
        {"truncated", R"({"user_id": "u-1", "token": "t)"},
        {"an HTML error page", "<html><body><h1>502 Bad Gateway</h1></body></html>", 502},
        {"an HTML page with 200", "<!DOCTYPE html><html>maintenance</html>"},
        {"wrong types", wrongTypes},
        {"wrapped wrong types", "[" + wrongTypes + "]"},
        {"huge numbers", hugeNumbers},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"deep objects",
         [] {
             std::string deep;
             for (int i = 0; i < 20000; ++i)
                 deep += R"({"a":)";
             deep += "0" + std::string(20000, '}');
             std::string reply = "{";
             // The reply starts as "{", one character long, so the size test leaves the comma out
             // before the first field and puts it before the other five.
             for (const char* field :
                  {"user_id", "result", "result_code", "aos_version", "category_list", "server_time"})
                 reply += std::string(reply.size() > 1 ? ", " : "") + '"' + field + "\": " + deep;
             return reply + "}";
         }()},
        {"a NUL in the middle", std::string(R"({"result": "a)") + '\0' + R"(b", "result_code": 0})"},
    };
}

std::vector<std::function<std::unique_ptr<ServerOperation>()>> everyOperation() {
    static const ChapterStatus status{.book_id = 1, .chapter_id = 2, .chapter_index = 3};
    return {
        [] { return std::make_unique<Operation_CheckGameVersion>(); },
        [] { return std::make_unique<Operation_Login>("u-1", ""); },
        [] { return std::make_unique<Operation_GetGameConfigs>("u1", "t1"); },
        [] { return std::make_unique<Operation_GetBookList>("u1", "t1"); },
        [] { return std::make_unique<Operation_StartChapter>("u1", "t1", 1, 2); },
        [] { return std::make_unique<Operation_RestartChapter>("u1", "t1", 1, 2); },
        [] { return std::make_unique<Operation_CompleteChapter>("u1", "t1", 1, 2, false); },
        [] { return std::make_unique<Operation_SaveChapter>("u1", "t1", status, nullptr); },
        [] { return std::make_unique<Operation_GetDailyReward>("u1", "t1"); },
    };
}

}  // namespace

TEST(HostileReplies, EveryOperationEndsAndLogsWhatItCannotRead) {
    for (const Hostile& reply : hostileReplies()) {
        Peer peer([&](const SeenRequest&) { return Peer::Reply{reply.body, reply.status}; });
        UseServer(peer.Base());
        for (const auto& make : everyOperation()) {
            // Covers one operation and one reply. Either level counts, because a transport failure
            // is logged as an error and a mistyped field as a warning.
            LogCapture log;
            Frames frames;
            PlayerAccount::Instance()->ApplyAccountReply(
                nlohmann::json{{"user_id", "u-1"}, {"key_count", 3}});
            auto op = make();
            ASSERT_TRUE(frames.StepUntil([&] { return op->Done(); })) << reply.label;
            // typeid on a reference to a polymorphic object gives its dynamic type, so a failure
            // message names the actual operation and not ServerOperation.
            const ServerOperation& made = *op;
            const std::string what = std::string(reply.label) + " to " + typeid(made).name();
            EXPECT_GE(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1) << what;
            // Nothing the reply says replaces the balance with nonsense.
            EXPECT_EQ(PlayerAccount::Instance()->KeyCount(), 3) << what;
        }
    }
}

TEST(HostileReplies, AReplyOverTheSizeBoundFailsAsANetworkErrorWithALogLine) {
    const std::string big = R"({"result": ")" + std::string(1 << 20, 'x') + R"(", "result_code": 0})";
    Peer peer([&](const SeenRequest&) { return Peer::Reply{big}; });
    UseServer(peer.Base());
    // 4096 bytes against a body of over a million. The number comes back in the expected log line,
    // so the two change together.
    engine::Settings::Current().Set("HTTP_MAX_BODY_BYTES", 4096);
    LogCapture log;
    Frames frames;
    Operation_StartChapter op("u1", "t1", 1, 2);
    ASSERT_TRUE(frames.StepUntil([&] { return op.Done(); }));
    EXPECT_FALSE(op.apiSuccess);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Reply larger than 4096 bytes"));
}

TEST(HostileReplies, ASaveAnsweredWithWhatDoesNotReadKeepsItsCachedCopyAndAlerts) {
    for (const Hostile& reply : hostileReplies()) {
        if (std::string_view(reply.label).find("wrong types") != std::string_view::npos ||
            std::string_view(reply.label).starts_with("huge") ||
            std::string_view(reply.label).starts_with("deep objects"))
            continue;  // an object, however odd its fields, is the server taking the save
        Peer peer([&](const SeenRequest&) { return Peer::Reply{reply.body, reply.status}; });
        UseServer(peer.Base());
        LogCapture log;
        engine::MemoryKeyValueStore store;
        Frames frames(1.0 / 60.0, &store);
        // The failed save shows its alert on this popup manager, so it has to exist before
        // SaveBookStatus is called.
        Overlays overlays(frames.h.engine());
        PlayerAccount* account = PlayerAccount::Instance();
        account->ApplyAccountReply(nlohmann::json::parse(R"({"user_id": "u-1", "token": "tk-1",
            "bookStatusData": [{"id": 5, "book_id": 1, "chapter_id": 2, "chapter_index": 3}]})"));
        auto record = account->GetSaveData(1, 2);
        ASSERT_TRUE(record);
        record->chapter_index = 44;
        account->SaveBookStatus(record);
        // Alert() returns a popup only once it can be pressed, so this waits for the failure to
        // reach the player. The store is read after that, when a save wrongly taken as accepted
        // would have had its chance to drop the copy.
        ASSERT_TRUE(frames.StepUntil([&] { return overlays.Alert() != nullptr; })) << reply.label;
        EXPECT_EQ(ChapterStatus::FromJsonText(store.GetString(PlayerAccount::PersistKey_CachedSave)), *record)
            << reply.label;
    }
}
