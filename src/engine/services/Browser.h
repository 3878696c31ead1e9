#pragma once
// The system browser: opens a web page through `xdg-open` when it is on the PATH, else logs the
// address for the player to open. The address goes to the program as one argument, never through a
// shell, and only http and https addresses are opened. It does not wait for the browser; tests and
// the desktop player may replace the opener.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Browser {
public:
    enum class Result { Opened, Logged, Refused };
    // Gets the address; true when it reached a browser.
    using Opener = std::function<bool(std::string_view url)>;

    static Result OpenURL(std::string_view url);
    // nullptr goes back to the system's opener. Each new engine goes back to it too.
    static void SetOpener(Opener opener);
};

// The full path of a program found on $PATH, or "" when none is executable.
std::string FindProgramOnPath(std::string_view name);
// Starts a program with these arguments (args[0] is its name) without a shell and without waiting;
// the child is reaped in the background. False when it could not be started.
bool SpawnDetached(const std::string& path, const std::vector<std::string>& args);

}  // namespace engine
