/*
 * Adds the reminder, push and attribution components to new objects in the active scene, and ties
 * analytics reporters to button clicks. The two jobs are separate: Build makes its own objects,
 * while ReportClicks works on a button that already exists.
 */
#include "scenes/EngagementObjects.h"

#include "engine/Engine.h"
#include "engine/services/LocalNotificationScheduler.h"
#include "engine/ui/Button.h"
#include "game/engagement/AnalyticsEventButton.h"
#include "game/engagement/AttributionHandler.h"
#include "game/engagement/ComebackNotification.h"
#include "game/engagement/DailyNotification.h"
#include "game/engagement/PushNotificationSetup.h"

EngagementObjects EngagementObjects::Build(engine::Engine& engine) {
    EngagementObjects built;
    built.notifications = engine.CreateObject("Notifications");
    // The scheduler comes first: the reminders take it from their object when they are added.
    built.notifications->AddComponent<engine::LocalNotificationScheduler>();
    built.daily = built.notifications->AddComponent<DailyNotification>();
    built.comeback = built.notifications->AddComponent<ComebackNotification>();
    built.push = built.notifications->AddComponent<PushNotificationSetup>();
    built.attribution = engine.CreateObject("AttributionReceiver")->AddComponent<AttributionHandler>();
    return built;
}

// The reporter sits on the button's own object and has its event name before the listener is
// added. The listener holds a handle, so a click after the reporter is gone does nothing. A second
// call for the same button adds a second reporter, and one click then logs two events.
AnalyticsEventButton* EngagementObjects::ReportClicks(engine::Button& button, std::string eventName) {
    auto* reporter = button.gameObject()->AddComponent<AnalyticsEventButton>();
    reporter->SetEventName(std::move(eventName));
    engine::Handle<AnalyticsEventButton> handle(reporter);
    button.onClick.Add([handle] {
        if (AnalyticsEventButton* r = handle.Get())
            r->LogEvent();
    });
    return reporter;
}
