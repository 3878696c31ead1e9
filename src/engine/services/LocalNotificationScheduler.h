#pragma once
// The stand-in for the phone's local notification scheduler: a component that owns the delivery
// channels the game registers and schedules notifications on them into the notification store, where
// they wait until they fall due (see NotificationDelivery) and survive a restart. It neither repeats nor
// removes notifications.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/WallClock.h"

namespace engine {

struct LocalNotification {
    std::string channelId;
    std::string title;
    std::string body;
    WallClock::TimePoint deliveryTime{};
};

class LocalNotificationScheduler : public Component {
public:
    // Registers the channels in the store; until then nothing can be scheduled.
    void Initialize(std::vector<NotificationChannel> channels);
    bool Initialized() const { return !channels.empty(); }
    const std::vector<NotificationChannel>& Channels() const { return channels; }

    // A blank notification on the first channel.
    LocalNotification CreateNotification() const;
    // The stored notification's id, or 0 with an error line when it is not on a registered channel.
    std::int64_t ScheduleNotification(const LocalNotification& notification);

private:
    std::vector<NotificationChannel> channels;
};

}  // namespace engine
