/*
 * Hands a web address to the desktop: it checks the scheme, searches PATH for the program, then
 * spawns it. The first step that fails ends the attempt with false. A true result says only that
 * the process started, not that a page appeared.
 */
#include "engine/services/XdgOpen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace engine {

bool OpenWithXdgOpen(std::string_view url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        Log::Warning("Not opening '" + std::string(url) +
                     "' in a browser: only http and https addresses open");
        return false;
    }
    const std::string program = FindProgramOnPath("xdg-open");
    if (program.empty() || !SpawnDetached(program, {"xdg-open", std::string(url)})) {
        Log::Info("No browser to open; the page is at " + std::string(url));
        return false;
    }
    return true;
}

std::string FindProgramOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string_view::npos)
        return {};
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        // At the last entry colon is npos, and substr then takes all that is left.
        const std::string_view dir = rest.substr(0, colon);
        // An empty entry would mean the current directory, which plays no part in finding programs.
        if (!dir.empty()) {
            std::string candidate = std::string(dir) + "/" + std::string(name);
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

bool SpawnDetached(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers borrow from args, which outlives the posix_spawn call; the array has to end in
    // a null pointer.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        Log::Warning("Could not start " + path);
        return false;
    }
    // An exited child stays a zombie until it is waited for, and a detached thread does that
    // without blocking the caller. pid is captured by value because this function may return
    // first.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine
