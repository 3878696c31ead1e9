#pragma once
// The user's own folders by the XDG rules: home, data and cache. Only reads the environment and the
// password database; creates nothing.

#include <string>

namespace engine {

// $HOME when it is absolute, else the password database's home, else ".".
std::string HomeDirectory();
// $XDG_DATA_HOME when it is absolute, else ~/.local/share.
std::string UserDataFolder();
// $XDG_CACHE_HOME when it is absolute, else ~/.cache.
std::string UserCacheFolder();

}  // namespace engine
