#pragma once
// `velorath run SCRIPT.json`: plays a script headless in a story scene of its own with a fixed frame
// time and prints the transcript of everything that happens. The story author's test tool.

#include <ostream>
#include <string>
#include <vector>

// Returns the process exit status: 0 when it ran, 2 for bad arguments or a script that does not load.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
