/*
 * Checks that the game configuration starts from its defaults and then takes in server replies
 * field by field. The replies go to one instance in turn, so each check also relies on what the
 * earlier ones left behind.
 */
#include "game/account/GameConfig.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;
using nlohmann::json;

namespace {

TEST(GameConfig, KeepsItsDefaultsUntilAReplyNamesTheKeys) {
    LogCapture log;
    Harness h;
    GameConfig* config = GameConfig::Instance();
    EXPECT_EQ(config->AssetBundle_Patch_Version(), "0.0.0");
    EXPECT_EQ(config->ServerTime(), "");

    // The string "2" and the number 1 are converted to the integer and the flag. The reply has no
    // patch_version, so the version still reads "0.0.0" afterwards.
    ASSERT_TRUE(config->ApplyJson(json::parse(R"({"server_time": "2024-05-01 10:00:00",
        "daily_refresh_time": "2024-05-02 00:00:00", "daily_reward_hearts": "2",
        "daily_reward_hearts_max_count": 5, "show_redirect_gp_icon": 1, "chapter_reward_diamons": 3})")));
    EXPECT_EQ(config->ServerTime(), "2024-05-01 10:00:00");
    EXPECT_EQ(config->DailyRefreshTime(), "2024-05-02 00:00:00");
    EXPECT_EQ(config->DailyRewardHearts(), 2);
    EXPECT_EQ(config->DailyRewardHeartsMaxCount(), 5);
    EXPECT_TRUE(config->show_redirect_gp_icon);
    EXPECT_EQ(config->AssetBundle_Patch_Version(), "0.0.0");

    // A mistyped field keeps its value; the others still apply.
    EXPECT_TRUE(config->ApplyJson(json::parse(
        R"({"patch_version": "1.2.0", "daily_reward_hearts": [], "daily_reward_hearts_max_count": 6.0})")));
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning,
        "[GameConfig] Reply field 'daily_reward_hearts' has the wrong type; it keeps its value"));
    EXPECT_EQ(config->AssetBundle_Patch_Version(), "1.2.0");
    EXPECT_EQ(config->DailyRewardHearts(), 2);
    // 6.0 has no fraction, so it is read as 6 and replaces the 5.
    EXPECT_EQ(config->DailyRewardHeartsMaxCount(), 6);
    EXPECT_EQ(config->ServerTime(), "2024-05-01 10:00:00");

    // Refused as a whole, even though the array's only element is an object with a readable
    // patch_version.
    EXPECT_FALSE(config->ApplyJson(json::array({json{{"patch_version", "9.9.9"}}})));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[GameConfig] Reply not applied: not a JSON object"));
    EXPECT_EQ(config->AssetBundle_Patch_Version(), "1.2.0");
}

}  // namespace
