/*
 * Checks how saved keys turn into scores per character slot and how those scores open hidden
 * chapters. Each test loads the tables of book 1 from JSON text, writes keys straight into the
 * account with SetKey, then calls CheckAll or GetAffinity and reads the scores, the notices and
 * the events. A key scores only while its value equals the play-through number of its chapter, so
 * the first test changes the chapter's record between evaluations. Slots count from 1 in the
 * tables but from 0 in characterScore and GetAffinity.
 */
#include "game/affinity/Affinity.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/affinity/AffinityFixture.h"

namespace {

// One scene of chapter (1, 3) worth 5 points for slot 1, and one of chapter (1, 4) worth 2 for slot 2.
const char* kTwoScenes = R"({"affinityKeys": [
    {"key": "maren_1", "book": 1, "chapter": 3, "AffinityTarget": 1, "AffinityAmount": 5},
    {"key": "ilias_1", "book": 1, "chapter": 4, "AffinityTarget": 2, "AffinityAmount": 2}], "Total": 7})";

}  // namespace

using AffinityTest = AffinityFixture;

TEST_F(AffinityTest, AKeyCountsOnlyInThePlayThroughItWasEarnedIn) {
    LoadTables(kTwoScenes);
    SetKey("maren_1", "1");
    affinity->CheckAll();
    EXPECT_EQ(affinity->characterScore, (std::vector<int>{5, 0}));

    // Completing the chapter keeps the first play-through.
    Chapter().complete_count = 1;
    // With the completed flag set, a complete_count of 1 still means play-through 1, so the stored
    // value 1 goes on matching.
    Chapter().is_completed_chapter = true;
    EXPECT_EQ(affinity->GetAffinity(0), 5);

    // A restart starts play-through 3: the old key no longer counts until the scene writes it again.
    Chapter().reset_count = 1;
    // The flag has to be cleared together with the raised reset_count: one completion, one reset
    // and an open chapter give the 3 expected below.
    Chapter().is_completed_chapter = false;
    EXPECT_EQ(Affinity::PlayThrough(Chapter()), 3);
    // The stored value is still 1, which differs from 3, so the 5 points drop out although the key
    // was not erased.
    EXPECT_EQ(affinity->GetAffinity(0), 0);
    SetKey("maren_1", "3");
    EXPECT_EQ(affinity->GetAffinity(0), 5);
}

TEST_F(AffinityTest, AKeyOfAChapterWithoutARecordCountsAsAFirstPlay) {
    LoadTables(kTwoScenes);
    // The fixture fetches a record for chapter 3 only. The value 1 has to match chapter 4 without
    // one, which gives slot 2, index 1, its 2 points.
    SetKey("ilias_1", "1");
    EXPECT_EQ(affinity->GetAffinity(1), 2);
}

TEST_F(AffinityTest, AValueThatIsNotAPlayThroughNumberNeverScores) {
    LoadTables(kTwoScenes);
    // Only the bare current number counts. The list covers words, a decimal, a trailing space,
    // signs, numbers below 1, play-through 2 while the chapter is on its first, and a number too
    // large for 32 bits.
    for (const char* value : {"unlocked", "one", "1.0", "1 ", "+1", "0", "-1", "2", "99999999999"}) {
        SCOPED_TRACE(value);
        SetKey("maren_1", value);
        EXPECT_EQ(affinity->GetAffinity(0), 0);
    }
}

TEST_F(AffinityTest, ASlotOutsideTheScoresReadsAsZeroAfterEvaluating) {
    LoadTables(kTwoScenes);
    SetKey("maren_1", "1");
    int evaluations = 0;
    // Counts evaluations, to show that a read with a bad index still runs one each time.
    affinity->Evaluated.Add([&](const std::vector<int>&) { ++evaluations; });
    EXPECT_EQ(affinity->GetAffinity(5), 0);
    EXPECT_EQ(affinity->GetAffinity(-1), 0);
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(affinity->characterScore, (std::vector<int>{5, 0}));
}

TEST_F(AffinityTest, TheUnlockComesOnceAtTheThresholdWhileItsSaveIsUnderWay) {
    // The hidden chapter opens for either character; both reach it in the same evaluation.
    LoadTables(R"({"affinityKeys": [
        {"key": "a", "book": 1, "chapter": 3, "AffinityTarget": 1, "AffinityAmount": 9},
        {"key": "b", "book": 1, "chapter": 3, "AffinityTarget": 1, "AffinityAmount": 1},
        {"key": "c", "book": 1, "chapter": 3, "AffinityTarget": 2, "AffinityAmount": 10}], "Total": 20})",
               R"({"unlockableKeys": [{"key": "hidden_1", "AffinityTarget": 1, "AffinityAmount": 10},
                                      {"key": "hidden_1", "AffinityTarget": 2, "AffinityAmount": 10}]})");
    std::vector<std::string> unlocked;
    affinity->Unlocked.Add([&](const std::string& key) { unlocked.push_back(key); });

    // Slot 1 has 9 points now, one short of the 10 that hidden_1 asks for.
    SetKey("a", "1");
    affinity->CheckAll();
    EXPECT_TRUE(notices.empty());

    // Key b lifts slot 1 to 9 + 1 = 10, so reaching the threshold exactly is enough.
    SetKey("b", "1");
    SetKey("c", "1");
    affinity->CheckAll();
    EXPECT_EQ(notices, (std::vector<std::string>{"You have unlocked a hidden chapter!"}));
    EXPECT_EQ(unlocked, (std::vector<std::string>{"hidden_1"}));
    // Until the server has taken the key it still reads as unset; evaluating again, as an affinity
    // branch does once per slot, neither shows the notice nor saves again.
    EXPECT_EQ(account->GetKeyValue("hidden_1"), "");
    affinity->GetAffinity(0);
    affinity->GetAffinity(1);

    ASSERT_TRUE(KeyBecomes("hidden_1", "unlocked"));
    affinity->CheckAll();
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(unlocked.size(), 1u);
    // One save reached the server, although the scores stayed at the threshold through several
    // evaluations.
    EXPECT_EQ(server.SavedKeys(), (std::vector<std::string>{"hidden_1=unlocked"}));

    // Another player on the same device gets the unlock of their own.
    account->ApplyAccountReply(nlohmann::json{{"user_id", "u2"},
                                              {"bookStatusData", nlohmann::json::array()},
                                              {"bookDependencyData", nlohmann::json::array()}});
    // CurrentChapter was taken from the first player's data, so it is fetched again for the new
    // one.
    GameStatus::Instance()->CurrentChapter = account->GetSaveData(1, 3);
    SetKey("c", "1");
    affinity->CheckAll();
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(unlocked.size(), 2u);
}

TEST_F(AffinityTest, TotalsAddUpOverEveryDictionary) {
    LoadTables(kTwoScenes);
    EXPECT_EQ(affinity->GetTotal(), 7);
    // A null entry adds nothing, and the next one has no keys but a Total of 3: 7 + 0 + 3 = 10.
    // The sum therefore uses the stated totals, not the keys.
    affinity->dictionaries.push_back(nullptr);
    affinity->dictionaries.push_back(std::make_shared<const AffinityDictionary>(AffinityDictionary{{}, 3}));
    EXPECT_EQ(affinity->GetTotal(), 10);
}

TEST_F(AffinityTest, TablesThatDoNotReadAreLoggedAndLeaveTheirListEmpty) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {"{", "invalid JSON"},
        {"[]", "the table: expected an object"},
        {R"({"affinityKeys": {}})", "affinityKeys: expected an array"},
        {R"({"affinityKeys": [3]})", "affinityKeys[0]: expected an object"},
        {R"({"affinityKeys": [{"key": 1}]})", "affinityKeys[0].key: expected a text"},
        {R"({"affinityKeys": [{"key": "k", "AffinityTarget": 0}]})",
         "affinityKeys[0].AffinityTarget: must be a character slot from 1 up"},
        {R"({"affinityKeys": [{"key": "k", "AffinityTarget": 1, "AffinityAmount": 1.5}]})",
         "affinityKeys[0].AffinityAmount: expected a whole number"},
        {R"({"affinityKeys": [{"key": "k", "book": 18446744073709551615}]})",
         "affinityKeys[0].book: is out of range"},
        {R"({"Total": "ten"})", "Total: expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new capture for each case, so that an error logged by an earlier case cannot satisfy
        // this one.
        engine::LogCapture log;
        EXPECT_FALSE(
            affinity->LoadBookDictionaries([&](const std::string& name) -> std::optional<std::string> {
                // Other tables are given as an empty object, which reads without error. That is
                // why the unlock list still gets its one dictionary while the affinity list stays
                // empty.
                return name == "AffinityDictionary_Book1" ? std::string(c.json) : std::string("{}");
            }));
        EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Error, c.error));
        EXPECT_TRUE(affinity->dictionaries.empty());
        EXPECT_EQ(affinity->unlockablesDictionaries.size(), 1u);
        EXPECT_EQ(affinity->GetTotal(), 0);
    }
}

TEST_F(AffinityTest, EntriesForASlotBeyondTheScoresAreWarnedAboutAndNeverCount) {
    engine::LogCapture log;
    // The unlock asks for 0 points, which a score of 0 would already meet, so only its slot keeps
    // it from opening.
    LoadTables(R"({"affinityKeys": [{"key": "third", "book": 1, "chapter": 3, "AffinityTarget": 3,
                                      "AffinityAmount": 4}]})",
               R"({"unlockableKeys": [{"key": "hidden_3", "AffinityTarget": 3, "AffinityAmount": 0}]})");
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "'third' is for character slot 3"));
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "'hidden_3' is for character slot 3"));
    SetKey("third", "1");
    affinity->CheckAll();
    EXPECT_EQ(affinity->characterScore, (std::vector<int>{0, 0}));
    EXPECT_TRUE(notices.empty());
}
