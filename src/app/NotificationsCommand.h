#pragma once
// `velorath notifications`: lists the local notifications the game has scheduled and the push messages
// sent to it, from the notification store in the user's data folder; with --push it sends the game a
// push message, as the push service's console would, which a running game shows within a second.

#include <ostream>
#include <string>
#include <vector>

// Returns the process exit status: 0 when it ran, 1 when the message could not be sent, 2 for bad
// arguments.
int NotificationsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
