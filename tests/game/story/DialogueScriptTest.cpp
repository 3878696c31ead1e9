#include "game/story/DialogueScript.h"

#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "engine/Log.h"
#include "game/story/LineEndCommand.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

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
    EXPECT_EQ(log, (std::vector<std::string>{"A", "D", "C", "B"}));
    EXPECT_EQ(scene.h.engine().Tasks().Count(), 0u);  // skipping starts no task
    skipLog = nullptr;
}

TEST(DelayableCommand, ZeroDelayRunsInsideExecuteAndPositiveDelayLater) {
    std::vector<std::string> log;
    skipLog = &log;
    auto script = ParseScript(ScriptJson({{1, R"({"type": "ProbeCommand", "name": "now", "delay": -1},
        {"type": "ProbeCommand", "name": "later", "delay": 1.5},
        {"type": "ProbeCommand", "name": "next"})"}}));
    StoryScene scene;
    script->Item(0)->Execute(*scene.system);
    EXPECT_EQ(log, (std::vector<std::string>{"run now", "run next"}));
    scene.h.Step(89);
    EXPECT_EQ(log.size(), 2u);
    scene.h.Step();
    EXPECT_EQ(log.back(), "run later");
    skipLog = nullptr;
}

TEST(ScriptLoader, FieldsAndDefaults) {
    auto script = ParseScript(R"({"id": "bk1_ch1", "description": "free text", "commandBlocks": [
        {"ID": 10, "commands": [
          {"type": "LogCommand", "message": "hello"},
          {"type": "LineEndCommand", "delay": 2, "auto": true, "conditionalKey": "route",
           "jumpMaps": [{"Value": "a", "DesID": 100}], "nextDesID": 7}]},
        {"ID": 20, "commands": [{"type": "LineEndCommand"}]}]})");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->id, "bk1_ch1");
    EXPECT_EQ(script->description, "free text");
    auto* full = dynamic_cast<LineEndCommand*>(script->Item(0)->commands[1].get());
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->delay, 2);
    EXPECT_TRUE(full->autoNext);
    EXPECT_EQ(full->conditionalKey, "route");
    ASSERT_EQ(full->jumpMaps.size(), 1u);
    EXPECT_EQ(full->jumpMaps[0].Value, "a");
    EXPECT_EQ(full->jumpMaps[0].DesID, 100);
    EXPECT_EQ(full->nextDesID, 7);
    auto* defaults = dynamic_cast<LineEndCommand*>(script->Item(1)->commands[0].get());
    EXPECT_FLOAT_EQ(defaults->delay, 1.5f);
    EXPECT_FALSE(defaults->autoNext);
    EXPECT_EQ(defaults->nextDesID, -1);
}

TEST(ScriptLoader, BadScriptsYieldNothingAndOneErrorNamingTheSpot) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {"not json", "Script 'test.json' does not load: not"},
        {"[1, 2]", "Script 'test.json' does not load: not a JSON object"},
        {R"({"commandBlocks": [{"ID": 10, "commands": [{"type": "NoSuchCommand"}]}]})",
         "row 10 (position 0), command 0 has the unknown type 'NoSuchCommand'"},
        {R"({"commandBlocks": [{"ID": 1, "commands": []}, {"ID": 20, "commands": [{"type": "LogCommand"},
            {"type": "LineEndCommand", "delay": "soon"}]}]})",
         "row 20 (position 1), command 1 (LineEndCommand) field 'delay' must be a number"},
        {R"({"commandBlocks": [{"ID": 3, "commands": [{"type": "LineEndCommand", "jumpMaps": [{"Value": 1}]}]}]})",
         "field 'jumpMaps' element 0 field 'Value' must be a string"},
        {R"({"commandBlocks": [{"commands": []}]})", "row at position 0 has no \"ID\""},
        {R"({"commandBlocks": [{"ID": 1.5, "commands": []}]})",
         "row at position 0 has an \"ID\" that is not a whole number"},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"message": "x"}]}]})", "command 0 has no \"type\""},
        {R"({"commandBlocks": [{"ID": 1, "commands": [{"type": "LogCommand", "message": "x"}]}]} trailing)",
         "does not load"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(ParseScript(c.json), nullptr) << c.json;
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.json;
        EXPECT_NE(log.Lines()[0].text.find(c.expected), std::string::npos) << log.Lines()[0].text;
    }
}

TEST(ScriptLoader, DuplicateRowIDAndUnknownFieldsLoadWithWarnings) {
    LogCapture log;
    auto script = ParseScript(R"({"commandBlocks": [{"ID": 4, "commands": []},
        {"ID": 4, "commands": [{"type": "LogCommand", "message": "m", "colour": "red"}]}]})");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->Count(), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(
        log.ContainsSubstring(LogLevel::Warning, "row ID 4 at position 1 is already used at position 0"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning,
                                      "row 4 (position 1), command 0 (LogCommand): unknown field 'colour'"));
}

TEST(ScriptLibrary, ResolvesScriptReferencesByPlainNameOnly) {
    std::map<std::string, std::string> files = {
        {"main", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "side"})"}})},
        {"side", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "main.json"})"}})},
        {"escape", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "../main"})"}})},
        {"dangling", ScriptJson({{1, R"({"type": "PlayDialogueCommand", "script": "missing"})"}})},
    };
    ScriptLibrary library([&](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    DialogueScript* main = library.Load("main.json");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(library.Find("side")->Item(0)->commands.size(), 1u);

    LogCapture log;
    EXPECT_EQ(library.Load("escape"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "which is not a plain script name"));
    EXPECT_EQ(library.Load("dangling"), nullptr);
    EXPECT_EQ(library.Find("dangling"), nullptr);
}
