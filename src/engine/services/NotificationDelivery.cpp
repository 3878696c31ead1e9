/*
 * Polls the current store on a timer and turns what it takes into events. Each poll marks the due
 * rows before any listener runs, so a notification is handed out once and a muted one does not
 * come back later.
 */
#include "engine/services/NotificationDelivery.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/services/PushService.h"
#include "engine/services/WallClock.h"

namespace engine {

void NotificationDelivery::Start() {
    PollNow();
}

void NotificationDelivery::Update() {
    // The tolerance absorbs rounding: with the next poll at 1.0, a clock at 0.9999999999999999
    // still polls in this frame.
    if (engine().unscaledTime() + 1e-9 >= nextPollAt)
        PollNow();
}

void NotificationDelivery::PollNow() {
    nextPollAt = engine().unscaledTime() + PollSeconds;
    const bool allowed = !gate || gate();
    const std::string pushAppId = PushService::Initialized() ? PushService::AppId() : std::string();
    std::vector<StoredNotification> due =
        NotificationStore::Current().TakeDue(WallClock::Now().time_since_epoch().count(), pushAppId,
                                             allowed ? NotificationState::Shown : NotificationState::Muted);
    for (const StoredNotification& n : due) {
        if (!allowed) {
            Log::Info("Notification muted, as notifications are switched off: " + n.body);
            continue;
        }
        if (n.source == NotificationSource::Push) {
            PushService::Received().Invoke(PushMessage{n.title, n.body});
            // With None or InAppAlert a push ends here, having raised Received but not Shown.
            if (PushService::InFocus() != InFocusDisplay::Notification)
                continue;
        }
        Shown.Invoke(n);
    }
}

}  // namespace engine
