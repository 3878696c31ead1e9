#pragma once
// `velorath preview SCRIPT.json`: plays a script in the desktop window, in the same story scene and
// with the same playback options as `velorath run`, so that an author sees and hears a chapter as they
// write it. With --screenshot it instead steps the game with a fixed frame time to the given game time,
// saves that frame as a PNG and exits, for tests and documentation.

#include <ostream>
#include <string>
#include <vector>

// Returns the process exit status: 0 when it ran, 2 for bad arguments or a script that does not load,
// 1 when no window could be opened or the screenshot not written.
int PreviewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
