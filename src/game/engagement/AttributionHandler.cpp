/*
 * Keeps one handler for the whole run and starts the attribution client through it. Start claims a
 * shared slot, which later handlers find occupied, and the engine's process-state reset empties
 * the slot again.
 */
#include "game/engagement/AttributionHandler.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/services/AttributionClient.h"

AttributionHandler::AttributionHandler()
    : devKey(engine::Settings::Current().GetString("ATTRIBUTION_DEV_KEY")),
      appID(engine::Settings::Current().GetString("ATTRIBUTION_APP_ID")) {}

engine::Handle<AttributionHandler>& AttributionHandler::instanceSlot() {
    static engine::Handle<AttributionHandler> slot;
    // A static initialiser runs once, so the reset is registered on the first access and not on
    // later ones.
    static bool registered = (engine::ProcessState::RegisterReset([] { instanceSlot().Reset(); }), true);
    (void)registered;
    return slot;
}

AttributionHandler* AttributionHandler::Instance() {
    return instanceSlot().Get();
}

void AttributionHandler::Start() {
    if (Instance()) {
        engine().Destroy(gameObject());
        return;
    }
    // The slot is claimed before the client is set up, and both values are handed over before
    // Initialize.
    instanceSlot() = this;
    engine().DontDestroyOnLoad(gameObject());
    engine::AttributionClient::SetDeveloperKey(devKey);
    engine::AttributionClient::SetAppId(appID);
    engine::AttributionClient::Initialize(devKey, gameObject()->Name());
}
