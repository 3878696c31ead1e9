#include "engine/services/Browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"

extern char** environ;

namespace engine {

namespace {

Browser::Opener& customOpener() {
    static Browser::Opener opener;
    static const bool registered = (ProcessState::RegisterReset([] { opener = nullptr; }), true);
    (void)registered;
    return opener;
}

bool isWebAddress(std::string_view url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

bool openWithSystem(std::string_view url) {
    const std::string program = FindProgramOnPath("xdg-open");
    if (program.empty())
        return false;
    return SpawnDetached(program, {"xdg-open", std::string(url)});
}

}  // namespace

Browser::Result Browser::OpenURL(std::string_view url) {
    if (!isWebAddress(url)) {
        Log::Warning("Not opening '" + std::string(url) +
                     "' in a browser: only http and https addresses open");
        return Result::Refused;
    }
    const Opener& opener = customOpener();
    if (opener ? opener(url) : openWithSystem(url))
        return Result::Opened;
    Log::Info("No browser to open; the page is at " + std::string(url));
    return Result::Logged;
}

void Browser::SetOpener(Opener opener) {
    customOpener() = std::move(opener);
}

std::string FindProgramOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string_view::npos)
        return {};
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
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
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        Log::Warning("Could not start " + path);
        return false;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine
