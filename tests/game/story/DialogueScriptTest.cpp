/*
 * Checks script rows on their own, without taps: lookup by ID and position, handing out new IDs,
 * and the order in which a row's commands run or are skipped. A probe command writes its name to a
 * shared list, so the order can be compared as plain text.
 */
#include "game/story/DialogueScript.h"

#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "engine/Log.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Null means nothing is recorded. It points to a vector local to a test, so the test clears it
// again before that vector goes away.
std::vector<std::string>* skipLog = nullptr;

// Records Execute and Skip; a delay makes it a delayed command.
class ProbeCommand : public DelayableCommand {
public:
    std::string name;
    void DelayableExecute(engine::Component&) override {
        if (skipLog)
            skipLog->push_back("run " + name);
    }
    void Skip(engine::Component&) override {
        if (skipLog)
            skipLog->push_back(name);
    }
    const char* TypeName() const override { return "ProbeCommand"; }
};

}  // namespace

// Makes the probe available by its type name, so that scripts can create it from JSON like a game
// command.
REGISTER_COMMAND(ProbeCommand, Field("name", &ProbeCommand::name), Field("delay", &ProbeCommand::delay));

TEST(DialogueScript, RowLookupByIDAndPosition) {
    auto script = ParseScript(ScriptJson({{5, ""}, {7, ""}, {5, ""}}));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->GetIndexByID(5), 0);  // the first row with an ID wins
    EXPECT_EQ(script->GetIndexByID(7), 1);
    EXPECT_EQ(script->GetIndexByID(99), -1);
    EXPECT_EQ(script->Item(-1), nullptr);
    EXPECT_EQ(script->Item(3), nullptr);
    EXPECT_EQ(script->Item(1)->ID, 7);

    DialogueScript empty;
    EXPECT_EQ(empty.GetIndexByID(0), -1);
    EXPECT_EQ(empty.Item(0), nullptr);
}

TEST(DialogueScript, NewRowIDSkipsUsedIDs) {
    auto script = ParseScript(ScriptJson({{0, ""}, {1, ""}, {2, ""}}));
    // LastID is the next ID to try, one past the one just handed out: 0 to 2 are taken, so 3 is
    // returned and 4 is stored.
    EXPECT_EQ(script->NewRowID(), 3);
    EXPECT_EQ(script->LastID(), 4);
    EXPECT_EQ(script->NewRowID(), 4);
    EXPECT_EQ(script->LastID(), 5);
}

TEST(CommandBlock, SkipRunsUndelayedFirstThenDelayedLongestFirst) {
    std::vector<std::string> log;
    skipLog = &log;
    auto script = ParseScript(ScriptJson({{1, R"({"type": "ProbeCommand", "name": "A"},
        {"type": "ProbeCommand", "name": "B", "delay": 0.5},
        {"type": "ProbeCommand", "name": "C", "delay": 2},
        {"type": "ProbeCommand", "name": "D"})"}}));
    StoryScene scene;
    script->Item(0)->Skip(*scene.system);
    // A and D have no delay and keep their written order; then C with 2 s comes before B with 0.5
    // s.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "D", "C", "B"}));
    EXPECT_EQ(scene.h.engine().Tasks().Count(), 0u);  // skipping starts no task
    skipLog = nullptr;
}

TEST(DelayableCommand, ZeroDelayRunsInsideExecuteAndPositiveDelayLater) {
    std::vector<std::string> log;
    skipLog = &log;
    // A negative delay counts as none, so this one runs inside Execute.
    auto script = ParseScript(ScriptJson({{1, R"({"type": "ProbeCommand", "name": "now", "delay": -1},
        {"type": "ProbeCommand", "name": "later", "delay": 1.5},
        {"type": "ProbeCommand", "name": "next"})"}}));
    StoryScene scene;
    script->Item(0)->Execute(*scene.system);
    EXPECT_EQ(log, (std::vector<std::string>{"run now", "run next"}));
    // 89 frames of 1/60 s fall just short of 1.5 s; the 90th reaches it.
    scene.h.Step(89);
    EXPECT_EQ(log.size(), 2u);
    scene.h.Step();
    EXPECT_EQ(log.back(), "run later");
    skipLog = nullptr;
}
