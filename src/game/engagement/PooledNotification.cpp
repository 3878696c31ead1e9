/*
 * Schedules one local notification per component start, in two steps. Awake finds the scheduler on
 * the same object, initialises it with the game's channel and keeps a handle to it; Start uses
 * that handle, draws a body and asks the subclass for the time. An empty handle is how Start
 * learns that Awake found no scheduler.
 */
#include "game/engagement/PooledNotification.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/services/WallClock.h"
#include "game/engagement/NotificationSwitch.h"

engine::NotificationChannel PooledNotification::GameChannel() {
    engine::NotificationChannel channel;
    channel.id = "0";
    channel.name = "Default Game Channel";
    channel.description = "Generic notifications";
    channel.showsBadge = true;
    channel.showsLights = false;
    channel.vibrates = true;
    channel.highPriority = false;
    channel.style = engine::NotificationStyle::Popup;
    channel.privacy = engine::NotificationPrivacy::Public;
    return channel;
}

std::size_t PooledNotification::PickIndex(std::mt19937& random, std::size_t poolSize) {
    // Without this check, poolSize - 1 would wrap to the largest size. The 0 returned is no valid
    // index into an empty pool, so callers must test for emptiness first, as Start does.
    if (poolSize == 0)
        return 0;
    return std::uniform_int_distribution<std::size_t>(0, poolSize - 1)(random);
}

std::mt19937& PooledNotification::Random() {
    // Seeded once, on first use, and then shared by every pool.
    static std::mt19937 random{std::random_device{}()};
    return random;
}

void PooledNotification::Awake() {
    engine::Log::Info("Init Notification Orvane");
    auto* scheduler = gameObject()->GetComponent<engine::LocalNotificationScheduler>();
    if (!scheduler) {
        engine::Log::Error("'" + gameObject()->Name() +
                           "' has no local notification scheduler; its notifications are not added");
        return;
    }
    manager = scheduler;
    scheduler->Initialize({GameChannel()});
    engine::Log::Info("Inited Notification Orvane");
}

void PooledNotification::Start() {
    engine::LocalNotificationScheduler* scheduler = manager.Get();
    if (!scheduler || contents.empty())
        return;
    if (!NotificationSwitch::IsOn()) {
        engine::Log::Info("Notifications are switched off; no notification added");
        return;
    }
    engine::Log::Info("Adding Notification Orvane");
    const std::string& body = contents[PickIndex(Random(), contents.size())];
    // DeliveryTime works on the player's local clock, so the time is converted to local before the
    // call and back afterwards.
    const std::chrono::local_seconds now = engine::WallClock::ToLocal(engine::WallClock::Now());
    engine::LocalNotification notification = scheduler->CreateNotification();
    notification.title = Title;
    notification.body = body;
    notification.deliveryTime = engine::WallClock::FromLocal(DeliveryTime(now));
    // A result of 0 counts as not added and leaves out the log line; nothing is retried.
    if (scheduler->ScheduleNotification(notification) != 0)
        engine::Log::Info("Added Notification Orvane");
}
