/*
 * Keeps a list of usable channels and lets a notification through to the current store only when
 * its channel is on that list. Initialize fills the list and saves the channels;
 * CreateNotification and ScheduleNotification then work from it, without asking the store which
 * channels it holds.
 */
#include "engine/services/LocalNotificationScheduler.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

void LocalNotificationScheduler::Initialize(std::vector<NotificationChannel> wanted) {
    NotificationStore& store = NotificationStore::Current();
    // A second call replaces the list, while channels saved earlier stay in the store.
    channels.clear();
    for (NotificationChannel& channel : wanted) {
        if (channel.id.empty()) {
            Log::Error("Notification scheduler: a channel needs an id; it is left out");
            continue;
        }
        // Saved first, as the move below may leave the channel empty.
        store.SaveChannel(channel);
        channels.push_back(std::move(channel));
    }
}

LocalNotification LocalNotificationScheduler::CreateNotification() const {
    LocalNotification notification;
    if (!channels.empty())
        notification.channelId = channels.front().id;
    return notification;
}

std::int64_t LocalNotificationScheduler::ScheduleNotification(const LocalNotification& notification) {
    const bool known = std::any_of(channels.begin(), channels.end(), [&](const NotificationChannel& c) {
        return c.id == notification.channelId;
    });
    if (!known) {
        Log::Error("Notification scheduler: channel '" + notification.channelId +
                   "' is not registered; the notification is not scheduled");
        return 0;
    }
    return NotificationStore::Current().AddLocal(
        notification.channelId, notification.title, notification.body,
        notification.deliveryTime.time_since_epoch().count(), WallClock::Now().time_since_epoch().count());
}

}  // namespace engine
