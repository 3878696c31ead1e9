#include "game/story/LineEndCommand.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "StoryTestSupport.h"
#include "game/account/PlayerAccount.h"

namespace {

// Row 1 ends with the jump table; every target row exists.
std::unique_ptr<DialogueScript> routeScript(int nextDesID) {
    return ParseScript(
        ScriptJson({{1, LineEnd(R"("conditionalKey": "route", "nextDesID": )" + std::to_string(nextDesID) +
                                R"(, "jumpMaps": [{"Value": "a", "DesID": 100}, {"Value": "b", "DesID": 200},
                                                   {"Value": "a", "DesID": 300}])")},
                    {2, LineEnd()},
                    {50, LineEnd()},
                    {100, LineEnd()},
                    {200, LineEnd()},
                    {300, LineEnd()}}));
}

}  // namespace

TEST(LineEndCommand, JumpTableFollowsTheStoryKeyOfALoggedInPlayer) {
    struct Case {
        const char* user;
        const char* value;  // nullptr: the key is not set
        int nextDesID;
        int expectedRow;
    };
    const Case cases[] = {
        {"u1", "a", 50, 300},  // later matches win
        {"u1", "b", 50, 200},    {"u1", "c", 50, 50},
        {"u1", nullptr, 50, 50}, {"u1", "c", -1, 2},   // no jump: the next row by position
        {"", "a", 50, 50},                             // nobody logged in: the key is not read
        {"u1", "a", 999, 300},   {"u1", "c", 999, 2},  // a target no row has is ignored
    };
    for (const Case& c : cases) {
        StoryScene scene;
        auto script = routeScript(c.nextDesID);
        PlayerAccount* account = PlayerAccount::Instance();
        if (*c.user)
            account->ApplyAccountReply(nlohmann::json{{"user_id", c.user}});
        if (c.value)
            account->MergeKeyValue("route", c.value);
        scene.system->LoadScript(script.get());
        scene.system->ScreenClick();
        scene.h.Step(90);
        EXPECT_EQ(scene.system->CurrentRowID(), c.expectedRow) << c.value << " " << c.nextDesID;
        EXPECT_TRUE(scene.system->Ready());
    }
}

TEST(LineEndCommand, SkipConfirmsAndJumpsWithoutWaiting) {
    StoryScene scene;
    auto script = routeScript(50);
    scene.system->LoadScript(script.get());
    EXPECT_TRUE(scene.system->SkipToRow(50));
    EXPECT_EQ(scene.events.back(), "RowPlaying 50 @0");
}
