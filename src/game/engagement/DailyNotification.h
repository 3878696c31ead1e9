#pragma once
// Reminds the player in the evening: each start adds a local notification for the next 19:00 local
// time (today before 19:00, else tomorrow), with one of thirteen messages.

#include "game/engagement/PooledNotification.h"

class DailyNotification : public PooledNotification {
public:
    DailyNotification();

    std::chrono::local_seconds DeliveryTime(std::chrono::local_seconds now) const override;
};
