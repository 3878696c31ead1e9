#pragma once
// Brings notifications to the player while the game runs: once a second of real time it takes from the
// notification store the local notifications that have fallen due by the wall clock and the push
// messages addressed to the initialised push client, and raises Shown for each one the player is to
// see. How a notification looks (a desktop notification, a notice bar, a transcript line) is up to the
// listener; whether notifications may show at all is up to the gate.

#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/services/NotificationStore.h"

namespace engine {

class NotificationDelivery : public Component {
public:
    static constexpr double PollSeconds = 1.0;

    // Asked at each poll that finds something due: false marks what is due as muted instead of
    // showing it. No gate lets everything show.
    std::function<bool()> gate;

    Event<const StoredNotification&> Shown;

    // Takes and shows what is due now; the frame loop calls it once a second.
    void PollNow();

protected:
    void Start() override;
    void Update() override;

private:
    double nextPollAt = 0;
};

}  // namespace engine
