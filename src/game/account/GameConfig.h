#pragma once
// The server-driven configuration as the configuration reply last set it: server time, daily-reward
// settings and the content patch version. Whether a reply counts as a successful load is the caller's
// rule, not this class's.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/core/Singleton.h"

class GameConfig : public Singleton<GameConfig> {
public:
    bool show_redirect_gp_icon = false;  // not read by the game

    const std::string& ServerTime() const { return server_time; }
    const std::string& DailyRefreshTime() const { return daily_refresh_time; }
    std::int32_t DailyRewardHeartsMaxCount() const { return daily_reward_hearts_max_count; }
    std::int32_t DailyRewardHearts() const { return daily_reward_hearts; }
    // Names the folder of the content archives.
    const std::string& AssetBundle_Patch_Version() const { return patch_version; }

    // Overwrites the fields whose keys are present; a value that cannot be read keeps its field and logs
    // one warning naming it. A reply that is not an object changes nothing, logs a warning and returns
    // false.
    bool ApplyJson(const nlohmann::json& reply);

protected:
    void Awake() override;

private:
    template <class F>
    void visitFields(F&& f);

    std::string server_time;
    std::string daily_refresh_time;
    std::int32_t max_free_key_count = 0;
    std::int32_t each_free_key_time = 0;
    std::int32_t chapter_reward_diamons = 0;  // the server spells this key so
    std::int32_t chapter_reward_diamonds = 0;
    std::int32_t extra_reward_diamonds = 0;
    std::int32_t daily_reward_diamonds = 0;
    std::int32_t daily_reward_hearts = 0;
    std::int32_t daily_reward_hearts_max_count = 0;
    std::string patch_version = "0.0.0";
};
