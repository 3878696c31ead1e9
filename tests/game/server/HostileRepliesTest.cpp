// Replies no sound server sends: every operation ends, says what it could not read, and keeps what the
// player had.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "game/account/PlayerAccount.h"
#include "game/server/ServerOperations.h"

using namespace servertest;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// One bad reply as the peer sends it. The label does more than name a failure: the save test below
// searches it to pick the replies it skips, so rewording a label can change which replies are
// tried there.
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
    // Valid JSON whose numbers fit no int: 1e300 is far beyond the integer types,
    // 18446744073709551615 is the largest unsigned 64-bit value and would become -1 if cut to 32
    // bits, and -9223372036854775808 is the smallest signed 64-bit one.
    const std::string hugeNumbers =
        R"({"user_id": 1e300, "aos_version": 1e300, "category_list": -1e300, "key_count": 18446744073709551615, "result_code": -9223372036854775808,
            "result": {"key": 1e300, "daily_refresh_time": 1e300}, "daily_reward_hearts": -1e300,
            "bookStatusData": [{"id": 1e300, "book_id": 18446744073709551615, "chapter_id": -1e300}]})";
    // The truncated reply stops inside a string. The deep nesting one is balanced, 100000 brackets
    // each way, so only its depth is odd. The NUL is added as a separate char because a literal
    // converted to std::string would end there.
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
             // 20000 objects inside each other around a single 0, about 120000 characters, used as
             // the value of six fields so that the depth sits where a plain value or a list is
             // looked for.
             std::string deep;
             for (int i = 0; i < 20000; ++i)
                 deep += R"({"a":)";
             deep += "0" + std::string(20000, '}');
             std::string reply = "{";
             for (const char* field :
                  {"user_id", "result", "result_code", "aos_version", "category_list", "server_time"})
                 reply += std::string(reply.size() > 1 ? ", " : "") + '"' + field + "\": " + deep;
             return reply + "}";
         }()},
        {"a NUL in the middle", std::string(R"({"result": "a)") + '\0' + R"(b", "result_code": 0})"},
    };
}

// Returns makers rather than finished operations, because an operation has to be constructed after
// the test has set up its server and engine.
std::vector<std::function<std::unique_ptr<ServerOperation>()>> everyOperation() {
    // Static, so that a lambda without captures can use it and it still exists when the maker runs
    // after this function has returned.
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
            // A new capture for each operation, so that a warning from an earlier one cannot
            // satisfy the count below.
            LogCapture log;
            Frames frames;
            // Puts the balance at 3 before the operation exists. A reply carrying key_count as
            // "many" or as 18446744073709551615 must leave that 3 alone.
            PlayerAccount::Instance()->ApplyAccountReply(
                nlohmann::json{{"user_id", "u-1"}, {"key_count", 3}});
            auto op = make();
            ASSERT_TRUE(frames.StepUntil([&] { return op->Done(); })) << reply.label;
            const ServerOperation& made = *op;
            const std::string what = std::string(reply.label) + " to " + typeid(made).name();
            EXPECT_GE(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1) << what;
            // Nothing the reply says replaces the balance with nonsense.
            EXPECT_EQ(PlayerAccount::Instance()->KeyCount(), 3) << what;
        }
    }
}

TEST(HostileReplies, AReplyOverTheSizeBoundFailsAsANetworkErrorWithALogLine) {
    // Well-formed JSON of a little over 1 MiB, so nothing but its size can make the operation
    // fail.
    const std::string big = R"({"result": ")" + std::string(1 << 20, 'x') + R"(", "result_code": 0})";
    Peer peer([&](const SeenRequest&) { return Peer::Reply{big}; });
    UseServer(peer.Base());
    // Set after UseServer, which replaces the whole settings, and before Frames, whose engine
    // takes them when it is built.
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
        // Four of the ten replies are skipped, "wrapped wrong types" among them because the search
        // matches anywhere in the label. "deep nesting" stays in: it is arrays all the way down.
        if (std::string_view(reply.label).find("wrong types") != std::string_view::npos ||
            std::string_view(reply.label).starts_with("huge") ||
            std::string_view(reply.label).starts_with("deep objects"))
            continue;  // an object, however odd its fields, is the server taking the save
        Peer peer([&](const SeenRequest&) { return Peer::Reply{reply.body, reply.status}; });
        UseServer(peer.Base());
        LogCapture log;
        // Declared before Frames, which keeps a pointer to it, so it is destroyed after the
        // engine. Holding it here also lets the test read the cached text directly.
        engine::MemoryKeyValueStore store;
        Frames frames(1.0 / 60.0, &store);
        Overlays overlays(frames.h.engine());
        PlayerAccount* account = PlayerAccount::Instance();
        account->ApplyAccountReply(nlohmann::json::parse(R"({"user_id": "u-1", "token": "tk-1",
            "bookStatusData": [{"id": 5, "book_id": 1, "chapter_id": 2, "chapter_index": 3}]})"));
        auto record = account->GetSaveData(1, 2);
        ASSERT_TRUE(record);
        // 44 differs from the 3 the account was given, so a cached copy of the old row would fail
        // the comparison at the end.
        record->chapter_index = 44;
        account->SaveBookStatus(record);
        ASSERT_TRUE(frames.StepUntil([&] { return overlays.Alert() != nullptr; })) << reply.label;
        EXPECT_EQ(ChapterStatus::FromJsonText(store.GetString(PlayerAccount::PersistKey_CachedSave)), *record)
            << reply.label;
    }
}
