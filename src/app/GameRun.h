#pragma once
// `velorath run --game --server URL`: the whole game headless from the "Login" scene against a game
// server, with a fixed frame time: presses on the scenes' named buttons at given times, scripted popup
// and social-login answers, and a transcript of scene changes, menu states, chapter launches, popups,
// loading layers and server traffic. `--list-buttons` prints the buttons each scene offers.

#include <ostream>
#include <string>
#include <vector>

// Whether the command line asks for the game rather than a script (--game anywhere).
bool WantsGame(const std::vector<std::string>& args);

// Returns the process exit status: 0 when it ran, 2 for bad arguments.
int GameRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
