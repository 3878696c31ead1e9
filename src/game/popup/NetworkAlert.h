#pragma once
// The one network alert that every flow shows when a server or download step failed: the default alert
// "Opps" / "Seems you are disconnected from the network! Please try again!" / "Okay". A flow awaits
// doShowAndWait and then repeats the failed step, as often as it fails:
//
//     auto step = startStep();
//     co_await *step;
//     while (!step->apiSuccess) {
//         co_await NetworkAlert::doShowAndWait();
//         step = startStep();
//         co_await *step;
//     }
//
// Without a popup manager nothing can be shown or confirmed, so the wait never ends; that is logged.

#include "engine/Task.h"

namespace NetworkAlert {

inline constexpr const char* Title = "Opps";
inline constexpr const char* Content = "Seems you are disconnected from the network! Please try again!";
inline constexpr const char* Button = "Okay";

// Shows the alert and waits, checking once per frame, until its button was pressed.
engine::Task doShowAndWait();

}  // namespace NetworkAlert
