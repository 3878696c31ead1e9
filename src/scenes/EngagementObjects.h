#pragma once
// The scene objects that bring the player back and report where installs come from: "Notifications"
// (the local notification scheduler with the evening and comeback reminders, and the push service
// connection) and "AttributionReceiver" (the attribution start, kept across scenes). They act when the
// scene that holds them starts; the start-up scene holds them, so each launch of the game adds its two
// reminders once.

#include <string>

namespace engine {
class Button;
class Engine;
class GameObject;
}  // namespace engine

class AnalyticsEventButton;
class AttributionHandler;
class ComebackNotification;
class DailyNotification;
class PushNotificationSetup;

struct EngagementObjects {
    engine::GameObject* notifications = nullptr;
    DailyNotification* daily = nullptr;
    ComebackNotification* comeback = nullptr;
    PushNotificationSetup* push = nullptr;
    AttributionHandler* attribution = nullptr;

    // Adds them to the active scene.
    static EngagementObjects Build(engine::Engine& engine);
    // Makes each click of the button report the event `eventName`.
    static AnalyticsEventButton* ReportClicks(engine::Button& button, std::string eventName);
};
