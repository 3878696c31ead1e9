/*
 * Checks the account's state without a server: replies go straight into ApplyAccountReply, and the
 * results are read back through lookups, the key count setter and the key merge. Records are
 * handed out as shared pointers into the account's list, so several tests compare identity as well
 * as content. A list can be absent, empty or filled, and the lookups treat an absent list
 * differently from an empty one.
 */
#include "game/account/PlayerAccount.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "game/account/ChapterStatus.h"

using namespace engine;
using nlohmann::json;

namespace {

// The repeats are deliberate: ids 2 and 4 share book 1, chapter 2, and choice_1 appears twice, so
// the lookup tests can tell the first match from a later one. It also holds a number sent as a
// string and a key the account does not know.
const json kReply = json::parse(R"({
    "user_id": "u-17", "token": "tok", "facebook_id": "fb-9", "key_count": 3, "daily_reward_times": 2,
    "is_first_login": false, "gem_count": "40",
    "bookStatusData": [
        {"id": 1, "book_id": 1, "chapter_id": 1, "chapter_index": 0},
        {"id": 2, "book_id": 1, "chapter_id": 2, "chapter_index": 12},
        {"id": 3, "book_id": 2, "chapter_id": 1},
        {"id": 4, "book_id": 1, "chapter_id": 2, "chapter_index": 99}
    ],
    "bookDependencyData": [
        {"dependency_key": "PLAYERNAME", "dependency_value": "Ada"},
        {"dependency_key": "choice_1", "dependency_value": "2"},
        {"dependency_key": "choice_1", "dependency_value": "later"}
    ],
    "actionData": [{"id": "5", "action_type": "book_start", "action_content": null}],
    "unknown_key": {"ignored": true}
})");

class PlayerAccountTest : public ::testing::Test {
protected:
    LogCapture log;
    Harness h;
    PlayerAccount* account = PlayerAccount::Instance();

    // Called by the tests that need it and not from SetUp, because some look at the account before
    // login. A failed ASSERT returns from this helper only, and the calling test goes on.
    void login() { ASSERT_TRUE(account->ApplyAccountReply(kReply)); }
};

TEST_F(PlayerAccountTest, KeyCountSetterIgnoresNegativesAndReportsBeforeStoring) {
    login();
    std::vector<std::pair<int, int>> heard;
    std::vector<int> balanceSeenByListener;
    account->keyCountChanged.Add([&](std::int32_t oldValue, std::int32_t newValue) {
        heard.emplace_back(oldValue, newValue);
        // Reads the balance from inside the event. It sees 3 while newValue is already 0, which
        // shows that listeners run before the new count is stored.
        balanceSeenByListener.push_back(account->KeyCount());
    });

    account->SetKeyCount(-5);
    EXPECT_EQ(account->KeyCount(), 3);
    EXPECT_TRUE(heard.empty());

    // Zero is the lowest count accepted; the -5 above was neither stored nor reported.
    account->SetKeyCount(0);
    EXPECT_EQ(account->KeyCount(), 0);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_EQ(balanceSeenByListener, std::vector<int>{3});

    // The reply writes the balance directly and raises nothing.
    ASSERT_TRUE(account->ApplyAccountReply(json{{"key_count", 8}}));
    EXPECT_EQ(account->KeyCount(), 8);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(PlayerAccountTest, BeforeLoginThereAreNoRecordsAndNoKeys) {
    // With no list yet there is nowhere to put a new record, so the lookup that otherwise creates
    // one returns null.
    EXPECT_EQ(account->GetSaveData(0, 1), nullptr);
    EXPECT_FALSE(account->GetSaveData(0).has_value());
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "");
    EXPECT_FALSE(account->BookStatusData().has_value());
    EXPECT_EQ(account->UserID(), "");
    EXPECT_EQ(account->KeyCount(), 0);
}

TEST_F(PlayerAccountTest, GetSaveDataCreatesAMissingChapterOnceAndKeepsIt) {
    login();
    auto created = account->GetSaveData(0, 1);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(*created, (ChapterStatus{.book_id = 0, .chapter_id = 1}));
    // Four records from the reply plus the new one.
    EXPECT_EQ(account->BookStatusData()->size(), 5u);

    created->chapter_index = 7;
    for (int chapter = 2; chapter < 50; ++chapter)
        account->GetSaveData(0, chapter);
    auto again = account->GetSaveData(0, 1);
    EXPECT_EQ(again, created);
    EXPECT_EQ(again->chapter_index, 7);
    // Chapters 2 to 49 add 48 records to the 5, giving 53. Growing the list must neither replace
    // nor move the first one made, which is still at index 4.
    EXPECT_EQ(account->BookStatusData()->size(), 53u);
    EXPECT_EQ(account->BookStatusData()->at(4), created);
}

TEST_F(PlayerAccountTest, LookupsTakeTheFirstMatchInListOrder) {
    login();
    EXPECT_EQ(account->GetSaveData(1, 2)->id, 2);

    auto book1 = account->GetSaveData(1);
    ASSERT_TRUE(book1.has_value());
    std::vector<int> ids;
    for (auto& record : *book1)
        ids.push_back(record->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4}));
    // An unknown book gives an empty list here, whereas before login the same call gives no list
    // at all.
    EXPECT_TRUE(account->GetSaveData(7)->empty());
    EXPECT_EQ(account->BookStatusData()->size(), 4u) << "listing a book creates nothing";

    EXPECT_EQ(account->GetKeyValue("choice_1"), "2");
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "Ada");
    EXPECT_EQ(account->GetKeyValue("playername"), "");
    EXPECT_EQ(account->GetKeyValue(""), "");
}

TEST_F(PlayerAccountTest, ReplyOverwritesOnlyThePresentKeys) {
    login();
    EXPECT_EQ(account->UserID(), "u-17");
    EXPECT_EQ(account->Token(), "tok");
    EXPECT_EQ(account->FacebookID(), "fb-9");
    EXPECT_EQ(account->DailyRewardTimes(), 2);

    ASSERT_TRUE(account->ApplyAccountReply(json{{"token", "fresh"}, {"facebook_id", nullptr}}));
    EXPECT_EQ(account->Token(), "fresh");
    EXPECT_EQ(account->FacebookID(), "") << "null reads as the empty string";
    // The second reply names none of the values checked from here on, so they are still those from
    // login().
    EXPECT_EQ(account->UserID(), "u-17");
    EXPECT_EQ(account->KeyCount(), 3);
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "Ada");
    EXPECT_EQ(account->BookStatusData()->size(), 4u);
}

TEST_F(PlayerAccountTest, ReplyReplacesListsWholeAndEarlierRecordsStayValid) {
    login();
    auto held = account->GetSaveData(1, 1);
    held->chapter_index = 5;

    ASSERT_TRUE(account->ApplyAccountReply(json::parse(R"({
        "bookStatusData": [{"book_id": 1, "chapter_id": 1, "chapter_index": 30}],
        "bookDependencyData": null
    })")));
    EXPECT_EQ(account->BookStatusData()->size(), 1u);
    // Same book and chapter, but a new object: the list is replaced, not merged into the old
    // records. The test's own shared pointer keeps the old one alive.
    EXPECT_NE(account->GetSaveData(1, 1), held);
    EXPECT_EQ(account->GetSaveData(1, 1)->chapter_index, 30);
    EXPECT_EQ(held->chapter_index, 5) << "a record held by a flow is no longer the account's but is alive";

    // A list named with null is present and empty, so records can still be made for a new player.
    ASSERT_TRUE(account->BookDependencyData().has_value());
    EXPECT_TRUE(account->BookDependencyData()->empty());
    ASSERT_TRUE(account->ApplyAccountReply(json{{"bookStatusData", nullptr}}));
    EXPECT_NE(account->GetSaveData(3, 1), nullptr);
}

// One mistyped field costs that field only: the rest of the reply still reaches the account.
TEST_F(PlayerAccountTest, AReplyIsAppliedFieldByFieldKeepingWhatItCannotRead) {
    login();
    // Drops anything logged during login, since the warnings are compared as a complete list
    // below.
    log.Clear();
    // Mixes readable and unreadable values. 12.0 and "false" convert without a warning, while a
    // number for device_id, the word "three" and the fraction 2.5 are refused.
    ASSERT_TRUE(account->ApplyAccountReply(json::parse(R"({
        "user_id": "u-18", "token": "tok2", "device_id": 12345, "gem_count": 12.0,
        "is_first_login": "false", "key_count": "three", "daily_reward_times": 2.5,
        "bookStatusData": [{"book_id": 4, "chapter_id": "2b", "chapter_index": 7.0}, 7, {"book_id": 5}],
        "bookDependencyData": {"dependency_key": "k"}
    })")));
    EXPECT_EQ(account->UserID(), "u-18");
    EXPECT_EQ(account->Token(), "tok2");
    EXPECT_EQ(account->KeyCount(), 3);
    EXPECT_EQ(account->DailyRewardTimes(), 2);
    // The list is replaced: its readable entries, each field it could read.
    ASSERT_EQ(account->BookStatusData()->size(), 2u);
    // The unreadable "2b" leaves chapter_id at its initial value, and 7.0 is read as 7. The bare 7
    // in the middle is dropped, so book 5 moves up to index 1.
    EXPECT_EQ(*account->BookStatusData()->at(0), (ChapterStatus{.book_id = 4, .chapter_index = 7}));
    EXPECT_EQ(account->BookStatusData()->at(1)->book_id, 5);
    EXPECT_EQ(account->GetKeyValue("PLAYERNAME"), "Ada") << "a list that is no list keeps the old one";

    std::vector<std::string> warnings;
    for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Warning)
            warnings.push_back(line.text);
    const std::string kept = "' has the wrong type; it keeps its value";
    // Comparing the whole list also proves that nothing else was warned about. An index in a
    // message is the entry's position in the reply, not in the resulting list.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "[PlayerAccount] Reply field 'device_id" + kept,
                  "[PlayerAccount] Reply field 'key_count" + kept,
                  "[PlayerAccount] Reply field 'daily_reward_times" + kept,
                  "[PlayerAccount] Reply field 'bookStatusData[0].chapter_id" + kept,
                  "[PlayerAccount] Reply entry 'bookStatusData[1]' is not an object; it is left out",
                  "[PlayerAccount] Reply field 'bookDependencyData" + kept,
              }));
}

TEST_F(PlayerAccountTest, AReplyThatIsNoObjectChangesNothing) {
    login();
    for (const char* reply : {R"([{"user_id": "x"}])", R"("user_id")", "null"}) {
        SCOPED_TRACE(reply);
        // Cleared in each round, so a warning from the previous reply cannot satisfy the check.
        log.Clear();
        EXPECT_FALSE(account->ApplyAccountReply(json::parse(reply)));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "[PlayerAccount] Reply not applied: not a JSON object"));
        EXPECT_EQ(account->UserID(), "u-17");
        EXPECT_EQ(account->BookStatusData()->size(), 4u);
    }
}

TEST_F(PlayerAccountTest, MergeKeyValueReplacesTheFirstEntryOrAppends) {
    // Runs before login on purpose, while the list does not exist yet.
    account->MergeKeyValue("hidden_1", "unlocked");
    ASSERT_TRUE(account->BookDependencyData().has_value()) << "the list is made when absent";
    EXPECT_EQ(account->GetKeyValue("hidden_1"), "unlocked");

    login();
    account->MergeKeyValue("choice_1", "1");
    account->MergeKeyValue("affinity_3", "5");
    account->MergeKeyValue("", "ignored");
    // hidden_1 is gone because login() replaced the list. Only the first choice_1 changes from "2"
    // to "1"; the second stays, and the empty key adds no entry.
    EXPECT_EQ(*account->BookDependencyData(),
              (std::vector<KeyValuePair>{
                  {"PLAYERNAME", "Ada"}, {"choice_1", "1"}, {"choice_1", "later"}, {"affinity_3", "5"}}));
}

TEST(PlayerAccountLifecycle, APlacedAccountSurvivesSceneChanges) {
    LogCapture log;
    Harness h;
    auto* placed = h.engine().CreateObject("Account")->AddComponent<PlayerAccount>();
    // Adding the component is enough to bring its object into the persistent scene, which is what
    // lets it outlive the scene change.
    EXPECT_EQ(placed->gameObject()->GetScene(), h.engine().PersistentScene());

    h.engine().ReplaceScenes("MainMenu");
    h.Step();
    // The same object is still found, so no second, empty account takes its place.
    EXPECT_EQ(PlayerAccount::Instance(), placed);
}

}  // namespace
