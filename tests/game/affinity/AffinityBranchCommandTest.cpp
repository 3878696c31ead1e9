/*
 * Checks which row an affinity branch picks from the slots' scores, first by asking the command
 * directly and then by playing and skipping a small script in a DialogueSystem. The scores come
 * from the tables and the account's keys, and the rows played are recorded through RowPlaying.
 */
#include "game/affinity/AffinityBranchCommand.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/affinity/AffinityFixture.h"
#include "game/story/StoryTestSupport.h"

namespace {

// Rows: 10 branches to 100 (slot 0) or 200 (slot 1); 20 is the row after the branch.
std::string branchScript(const std::string& targets) {
    // The targets are pasted in as raw JSON, so they must be the text of an array, such as "[100,
    // 200]".
    return ScriptJson({{10, R"({"type": "AffinityBranchCommand", "NextRowIDs": )" + targets + "}"},
                       {20, LineEnd()},
                       {100, LineEnd()},
                       {200, LineEnd()}});
}

}  // namespace

class AffinityBranchTest : public AffinityFixture {
protected:
    DialogueSystem* system = eng.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    std::unique_ptr<DialogueScript> script;
    std::vector<int> played;

    void SetUp() override {
        AffinityFixture::SetUp();
        LoadTables(R"({"affinityKeys": [
            {"key": "a", "book": 1, "chapter": 3, "AffinityTarget": 1, "AffinityAmount": 1},
            {"key": "b", "book": 1, "chapter": 3, "AffinityTarget": 2, "AffinityAmount": 1}], "Total": 2})");
        system->RowPlaying.Add([this](int row) { played.push_back(row); });
    }
    void load(const std::string& targets) {
        script = ParseScript(branchScript(targets));
        ASSERT_TRUE(script);
        system->LoadScript(script.get());
    }
};

TEST_F(AffinityBranchTest, TheFirstSlotWithTheHighestPositiveScoreWins) {
    struct Case {
        int slot0, slot1;
        int expected;
    };
    for (const Case c :
         {Case{0, 0, 100}, Case{3, 5, 200}, Case{5, 5, 100}, Case{-2, 0, 100}, Case{4, -1, 100}}) {
        SCOPED_TRACE(std::to_string(c.slot0) + ", " + std::to_string(c.slot1));
        // Replacing the whole list keeps the points of one case out of the next. Target 1 in a
        // table is slot 0, target 2 is slot 1. With 3 and 5 slot 1 wins and gives 200; 5 and 5 is
        // a tie, and -2 and 0 has no positive score, so both give the first target, 100.
        affinity->dictionaries = {std::make_shared<const AffinityDictionary>(
            AffinityDictionary{{{"a", 1, 3, 1, c.slot0}, {"b", 1, 3, 2, c.slot1}}, 10})};
        account->MergeKeyValue("a", "1");
        account->MergeKeyValue("b", "1");
        constexpr int targets[] = {100, 200};
        AffinityBranchCommand branch;
        branch.NextRowIDs = targets;
        EXPECT_EQ(branch.getJumpDesID(), c.expected);
    }
}

TEST_F(AffinityBranchTest, PlayingTheBranchGoesOnAtOnceAndSkippingOnlyJumps) {
    // Only slot 1 scores, 1 to 0, so the branch leads to row 200.
    account->MergeKeyValue("b", "1");
    load("[100, 200]");
    system->PlayRow();
    EXPECT_EQ(played, (std::vector<int>{10, 200}));

    played.clear();
    // The skip starts from row 10 again, but only the row it arrives at is announced.
    EXPECT_TRUE(system->SkipToRow(200));
    EXPECT_EQ(played, (std::vector<int>{200}));
}

TEST_F(AffinityBranchTest, ATargetThatNoRowHasOrNoTargetsAtAllPlaysTheNextRow) {
    for (const char* targets : {"[999]", "[]"}) {
        SCOPED_TRACE(targets);
        engine::LogCapture log;
        played.clear();
        load(targets);
        system->PlayRow();
        EXPECT_EQ(played, (std::vector<int>{10, 20}));
        // Both cases go on with row 20, but only the empty list is logged with this error.
        EXPECT_EQ(log.ContainsSubstring(engine::LogLevel::Error, "has no NextRowIDs"),
                  std::string(targets) == "[]");
    }
}
