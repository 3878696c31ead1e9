#pragma once
// Connects the game to the push service when its scene starts, so that the operators can send
// notifications from outside; a message arriving while the game is in the foreground shows as a system
// notification. It registers no handler of its own: received and opened messages need nothing more.

#include <string>

#include "engine/Component.h"

namespace engine {
struct PushMessage;
}

class PushNotificationSetup : public engine::Component {
public:
    // The game's identifier at the push service: the PUSH_APP_ID setting unless the scene sets another.
    std::string appID;

    PushNotificationSetup();

    void HandleNotificationOpened(const engine::PushMessage& message);
    void HandleNotificationReceived(const engine::PushMessage& message);

protected:
    void Start() override;
};
