/*
 * Sends web and store addresses alike through OpenURL, which hands them to the installed handler
 * or else logs them. The handler and the last address are process-wide state.
 */
#include "engine/services/Browser.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Settings.h"

namespace engine::Browser {

namespace {

Opener& opener() {
    static Opener current;
    return current;
}

std::string& lastOpened() {
    static std::string url;
    return url;
}

}  // namespace

void OpenURL(const std::string& url) {
    // Stored before the handler runs, so LastOpened() already gives this address inside it.
    lastOpened() = url;
    if (opener())
        opener()(url);
    else
        Log::Info("Opening " + url);
}

std::string StorePageURL() {
    return Settings::Current().GetString(CurrentPlatform() == RuntimePlatform::Android ? "STORE_URL_ANDROID"
                                                                                       : "STORE_URL_IOS");
}

void OpenStorePage() {
    OpenURL(StorePageURL());
}

void SetOpener(Opener handler) {
    opener() = std::move(handler);
}

const std::string& LastOpened() {
    return lastOpened();
}

}  // namespace engine::Browser
