#pragma once
// The menu's daily-reward button: a press is reported to analytics and opens the reward offer.

#include "engine/Component.h"

class DailyRewardButton : public engine::Component {
public:
    static constexpr const char* AnalyticsEvent = "daily_reward_button_pressed";

    void Press();
};
