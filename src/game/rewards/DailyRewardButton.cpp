/*
 * Logs each press first, so it counts even when no DailyReward exists to open the offer.
 */
#include "game/rewards/DailyRewardButton.h"

#include "engine/analytics/AnalyticsClient.h"
#include "game/rewards/DailyReward.h"

void DailyRewardButton::Press() {
    engine::Analytics::LogEvent(AnalyticsEvent);
    if (DailyReward* reward = DailyReward::Instance())
        reward->OpenRewardPopup(nullptr);
}
