#include "game/rewards/DailyRewardButton.h"

#include "engine/Log.h"
#include "game/rewards/DailyReward.h"

void DailyRewardButton::Press() {
    engine::Log::Info(std::string("[Analytics] ") + AnalyticsEvent);
    if (DailyReward* reward = DailyReward::Instance())
        reward->OpenRewardPopup(nullptr);
}
