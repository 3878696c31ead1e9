/*
 * Keeps the configuration object across scene loads and fills it from replies. ApplyJson hands
 * visitFields to the shared reader, which receives each JSON key with its member.
 */
#include "game/account/GameConfig.h"

#include "engine/Log.h"
#include "game/account/RecordJson.h"

void GameConfig::Awake() {
    engine().DontDestroyOnLoad(gameObject());
}

template <class F>
void GameConfig::visitFields(F&& f) {
    // A key without a line here is never read from a reply.
    f("server_time", server_time);
    f("daily_refresh_time", daily_refresh_time);
    f("max_free_key_count", max_free_key_count);
    f("each_free_key_time", each_free_key_time);
    // The two spellings are separate keys with separate fields, so neither overwrites the other.
    f("chapter_reward_diamons", chapter_reward_diamons);
    f("chapter_reward_diamonds", chapter_reward_diamonds);
    f("extra_reward_diamonds", extra_reward_diamonds);
    f("daily_reward_diamonds", daily_reward_diamonds);
    f("daily_reward_hearts", daily_reward_hearts);
    f("daily_reward_hearts_max_count", daily_reward_hearts_max_count);
    f("show_redirect_gp_icon", show_redirect_gp_icon);
    f("patch_version", patch_version);
}

bool GameConfig::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyReply("GameConfig", reply, [this](auto&& f) { visitFields(f); });
}
