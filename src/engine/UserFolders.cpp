#include "engine/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

namespace {

// The XDG rules say a relative folder in these variables is invalid and must be ignored.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string HomeDirectory() {
    if (std::string home = absoluteVariable("HOME"); !home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return ".";
}

std::string UserDataFolder() {
    std::string folder = absoluteVariable("XDG_DATA_HOME");
    return folder.empty() ? HomeDirectory() + "/.local/share" : folder;
}

std::string UserCacheFolder() {
    std::string folder = absoluteVariable("XDG_CACHE_HOME");
    return folder.empty() ? HomeDirectory() + "/.cache" : folder;
}

}  // namespace engine
