/*
 * Holds one process-wide client state and checks app identifiers before they enter it or the
 * store. Initialize sets the identifier that delivery later asks for; Send writes a row under an
 * identifier and does not need Initialize, so sender and receiver can be different processes. They
 * meet only when both identifiers are the same text, letter case included.
 */
#include "engine/services/PushService.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/services/NotificationStore.h"

namespace engine {

namespace {

struct PushState {
    std::string appId;
    InFocusDisplay inFocus = InFocusDisplay::InAppAlert;
    Event<const PushMessage&> received;
    Event<const PushMessage&> opened;
};

PushState& State() {
    static PushState state;
    // A static initialiser runs once, so the reset is registered a single time; the comma supplies
    // the flag's value. The reset clears the members one by one, so a new member has to be added
    // to it.
    static bool registered = (ProcessState::RegisterReset([] {
                                  PushState& s = State();
                                  s.appId.clear();
                                  s.inFocus = InFocusDisplay::InAppAlert;
                                  s.received.Clear();
                                  s.opened.Clear();
                              }),
                              true);
    (void)registered;
    return state;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool PushService::IsValidAppId(std::string_view appId) {
    if (appId.size() != 36)
        return false;
    for (std::size_t i = 0; i < appId.size(); ++i) {
        // Eight digits fill 0 to 7, so the first dash sits at 8; four more digits at 9 to 12 put
        // the next at 13, then 18 and 23, and twelve digits end at 35.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? appId[i] != '-' : !IsHexDigit(appId[i]))
            return false;
    }
    return true;
}

bool PushService::Initialize(std::string_view appId) {
    // A deployment without the service leaves the identifier out; that is no fault.
    if (appId.empty()) {
        Log::Info("Push service: no app identifier is configured; push messages stay off");
        return false;
    }
    if (!IsValidAppId(appId)) {
        Log::Error("Push service: '" + std::string(appId) +
                   "' is not an app identifier (36 characters, hexadecimal groups 8-4-4-4-12); push "
                   "messages stay off");
        return false;
    }
    // Reached only with a valid identifier; a rejected one leaves an earlier identifier in force.
    State().appId = std::string(appId);
    Log::Info("Push service: receiving messages for " + State().appId);
    return true;
}

bool PushService::Initialized() {
    return !State().appId.empty();
}

const std::string& PushService::AppId() {
    return State().appId;
}

void PushService::SetInFocusDisplay(InFocusDisplay mode) {
    State().inFocus = mode;
}

InFocusDisplay PushService::InFocus() {
    return State().inFocus;
}

Event<const PushMessage&>& PushService::Received() {
    return State().received;
}

Event<const PushMessage&>& PushService::Opened() {
    return State().opened;
}

std::int64_t PushService::Send(NotificationStore& store, std::string_view appId, std::string_view title,
                               std::string_view body, std::int64_t now) {
    if (!IsValidAppId(appId)) {
        Log::Error("Push service: '" + std::string(appId) +
                   "' is not an app identifier; the message is not sent");
        return 0;
    }
    return store.AddPush(appId, title, body, now);
}

}  // namespace engine
