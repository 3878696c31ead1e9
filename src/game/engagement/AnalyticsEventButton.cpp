/*
 * Passes the event name set on the component to the analytics client unchanged.
 */
#include "game/engagement/AnalyticsEventButton.h"

#include "engine/analytics/AnalyticsClient.h"

void AnalyticsEventButton::LogEvent() {
    engine::Analytics::LogEvent(EventName);
}
