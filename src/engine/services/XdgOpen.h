#pragma once
// The desktop's own way of opening a web page: `xdg-open` from the PATH, given the address as its one
// argument and never through a shell. Only http and https addresses are handed over; anything else
// could name a local file or read as an option. The desktop player installs it as the browser's opener.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True when xdg-open was started with the address; otherwise one line is logged (no program, or an
// address that is not a web page) and false returned.
bool OpenWithXdgOpen(std::string_view url);

// The full path of a program found on $PATH, or "" when none is executable.
std::string FindProgramOnPath(std::string_view name);
// Starts a program with these arguments (args[0] is its name) without a shell and without waiting;
// the child is reaped in the background. False when it could not be started.
bool SpawnDetached(const std::string& path, const std::vector<std::string>& args);

}  // namespace engine
