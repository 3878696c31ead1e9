#pragma once
// The player's notification switch of the settings panel, kept as "NOTIFICATION" (1 on, 0 off; on
// until the player turns it off). While it is off the game schedules no reminders and shows no
// notification that falls due.

namespace NotificationSwitch {

inline constexpr const char* Key = "NOTIFICATION";

bool IsOn();

}  // namespace NotificationSwitch
