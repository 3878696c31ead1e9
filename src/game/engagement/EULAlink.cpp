/*
 * Opens two web pages from buttons. Awake fills only the addresses that are still empty, so values
 * set beforehand win over the settings.
 */
#include "game/engagement/EULAlink.h"

#include "engine/Settings.h"
#include "engine/services/Browser.h"

void EULAlink::Awake() {
    const engine::Settings& settings = engine::Settings::Current();
    if (eulaurl.empty())
        eulaurl = settings.GetString("USER_AGREEMENT_URL");
    if (helpurl.empty())
        helpurl = settings.GetString("HELP_URL");
}

void EULAlink::OpenEULA() {
    engine::Browser::OpenURL(eulaurl);
}

void EULAlink::OpenHelp() {
    engine::Browser::OpenURL(helpurl);
}
