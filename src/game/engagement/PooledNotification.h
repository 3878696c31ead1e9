#pragma once
// What DailyNotification and ComebackNotification share: a pool of messages, the game's one delivery
// channel, and one local notification added each time a holding scene starts, its body drawn at random
// from the pool and its delivery time chosen by the subclass. It never removes or repeats a
// notification, and adds none while the player's notification switch is off.

#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/services/LocalNotificationScheduler.h"

class PooledNotification : public engine::Component {
public:
    static constexpr const char* Title = "Velorath";

    // The channel every notification of the game goes on.
    static engine::NotificationChannel GameChannel();

    // An index from 0 to poolSize - 1, each as likely.
    static std::size_t PickIndex(std::mt19937& random, std::size_t poolSize);
    // The generator the pools draw from; tests seed it to replay a draw.
    static std::mt19937& Random();

    // When a notification added at local time `now` is delivered.
    virtual std::chrono::local_seconds DeliveryTime(std::chrono::local_seconds now) const = 0;

    const std::vector<std::string>& Contents() const { return contents; }

protected:
    explicit PooledNotification(std::vector<std::string> pool) : contents(std::move(pool)) {}

    void Awake() override;
    void Start() override;

    engine::Handle<engine::LocalNotificationScheduler> manager;
    std::vector<std::string> contents;
};
