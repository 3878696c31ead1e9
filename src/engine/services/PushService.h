#pragma once
// The stand-in for the remote push service's client: the game initialises it with its app identifier,
// and from then on messages that the operators send to that identifier reach the running game. Messages
// travel through the notification store, so `velorath notifications --push` and tests can send one
// from outside the game; NotificationDelivery hands them over as they arrive. It is process-wide, as a
// phone has one client per app, and starts over with each new engine.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Event.h"

namespace engine {

class NotificationStore;

// How a message that arrives while the game is in the foreground shows.
enum class InFocusDisplay { None, InAppAlert, Notification };

struct PushMessage {
    std::string title;
    std::string body;
};

class PushService {
public:
    // The service's identifiers are 36 characters: hexadecimal groups of 8-4-4-4-12 joined by '-'.
    static bool IsValidAppId(std::string_view appId);

    // False, with an information line, for an empty identifier (a deployment without the service); false
    // with an error line for one that is not of that form: the service would refuse it.
    static bool Initialize(std::string_view appId);
    static bool Initialized();
    static const std::string& AppId();

    static void SetInFocusDisplay(InFocusDisplay mode);
    static InFocusDisplay InFocus();

    // Raised for every message the game receives, and when the player opens one.
    static Event<const PushMessage&>& Received();
    static Event<const PushMessage&>& Opened();

    // Sends a message to the app `appId`, as the operators' console does. The stored message's id, or 0
    // with an error line (an invalid identifier, a store that could not take it).
    static std::int64_t Send(NotificationStore& store, std::string_view appId, std::string_view title,
                             std::string_view body, std::int64_t now);
};

}  // namespace engine
