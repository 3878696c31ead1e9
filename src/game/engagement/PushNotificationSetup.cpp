/*
 * Starts the push client with the ID held at Start. The constructor reads the setting, so a value
 * assigned between the two replaces it.
 */
#include "game/engagement/PushNotificationSetup.h"

#include "engine/Settings.h"
#include "engine/services/PushService.h"

PushNotificationSetup::PushNotificationSetup()
    : appID(engine::Settings::Current().GetString("PUSH_APP_ID")) {}

void PushNotificationSetup::Start() {
    engine::PushService::Initialize(appID);
    engine::PushService::SetInFocusDisplay(engine::InFocusDisplay::Notification);
}

void PushNotificationSetup::HandleNotificationOpened(const engine::PushMessage&) {}

void PushNotificationSetup::HandleNotificationReceived(const engine::PushMessage&) {}
