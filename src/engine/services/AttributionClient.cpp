/*
 * Keeps the attribution settings in one process-wide state and decides whether tracking may start.
 * The developer key and app identifier must be set before Initialize(), which checks its own key
 * against the stored one; only a call that passes every check changes the state. A reset clears it
 * all.
 */
#include "engine/services/AttributionClient.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {

struct AttributionState {
    std::string key;
    std::string appId;
    std::string callbackObject;
    int initializeCount = 0;
};

// The reset assigns into the same object, so references from AppId() and CallbackObjectName() stay
// valid but then read empty.
AttributionState& State() {
    static AttributionState state;
    static bool registered = (ProcessState::RegisterReset([] { State() = AttributionState{}; }), true);
    (void)registered;
    return state;
}

bool IsLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool AttributionClient::IsValidDeveloperKey(std::string_view key) {
    if (key.size() != 22)
        return false;
    for (char c : key)
        if (!IsLetterOrDigit(c))
            return false;
    return true;
}

// A key of four characters or fewer gives just "...", as its tail would reveal all of it. For 22
// characters the tail starts at index 18.
std::string AttributionClient::MaskedKey(std::string_view key) {
    return "..." + std::string(key.substr(key.size() > 4 ? key.size() - 4 : key.size()));
}

void AttributionClient::SetDeveloperKey(std::string_view key) {
    State().key = std::string(key);
}

void AttributionClient::SetAppId(std::string_view appId) {
    State().appId = std::string(appId);
}

bool AttributionClient::Initialize(std::string_view key, std::string_view callbackObjectName) {
    AttributionState& state = State();
    // A deployment without the service leaves the key out; that is no fault.
    if (key.empty()) {
        Log::Info("Attribution: no developer key is configured; attribution stays off");
        return false;
    }
    if (!IsValidDeveloperKey(key)) {
        Log::Error("Attribution: the developer key (" + MaskedKey(key) +
                   ") is not 22 letters and digits; attribution stays off");
        return false;
    }
    // Also catches a SetDeveloperKey() that was never called, since the stored key is then empty
    // and key is not.
    if (key != state.key) {
        Log::Error("Attribution: initialised with a key (" + MaskedKey(key) + ") other than the one given (" +
                   MaskedKey(state.key) + "); attribution stays off");
        return false;
    }
    if (state.appId.empty()) {
        Log::Error("Attribution: no app identifier was given; attribution stays off");
        return false;
    }
    // Each further success replaces the callback name and counts again; a later failure leaves an
    // earlier success standing.
    state.callbackObject = std::string(callbackObjectName);
    ++state.initializeCount;
    Log::Info("Attribution: tracking " + state.appId + " with key " + MaskedKey(key) + ", callbacks to '" +
              state.callbackObject + "'");
    return true;
}

bool AttributionClient::Initialized() {
    return State().initializeCount > 0;
}

int AttributionClient::InitializeCount() {
    return State().initializeCount;
}

const std::string& AttributionClient::AppId() {
    return State().appId;
}

const std::string& AttributionClient::CallbackObjectName() {
    return State().callbackObject;
}

}  // namespace engine
