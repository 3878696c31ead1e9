#pragma once
// `velorath play --server URL`: the whole game in a window, from the "Login" scene against a game
// server, played with the mouse, touch and keys. With --screenshot it plays with a fixed frame time,
// pressing the named buttons --press gives, up to --at and saves that frame.

#include <ostream>
#include <string>
#include <vector>

// Returns the process exit status: 0 when it ran, 1 when the window could not be used, 2 for bad
// arguments.
int PlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
