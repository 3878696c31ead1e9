#pragma once
// Calls a player back who has been away: each start adds a local notification for two days from now, to
// the second, with one of five messages.

#include "game/engagement/PooledNotification.h"

class ComebackNotification : public PooledNotification {
public:
    ComebackNotification();

    std::chrono::local_seconds DeliveryTime(std::chrono::local_seconds now) const override;
};
