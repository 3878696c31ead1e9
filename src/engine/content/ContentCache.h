#pragma once
// The content-archive cache on disk: downloaded archives kept by URL and version hash, so a version is
// downloaded once. A file's name is derived by hashing the URL and the version, so no URL can name a
// path; it lives under CONTENT_CACHE_DIR when that setting is set, else $XDG_CACHE_HOME/velorath, else
// ~/.cache/velorath. Storing a version of a URL drops the older versions of that URL.

#include <optional>
#include <string>
#include <string_view>

#include "engine/content/Hash128.h"

namespace engine {

class ContentCache {
public:
    // The folder of the archive files (a "bundles" folder inside the cache folder).
    static std::string Folder();
    static std::string PathOf(std::string_view url, const Hash128& version);

    static bool Contains(std::string_view url, const Hash128& version);
    // The cached bytes, or nothing when there are none or they do not read.
    static std::optional<std::string> Read(std::string_view url, const Hash128& version);
    // Written whole to a temporary file and renamed into place, so a crash leaves no half file. Returns
    // false, after a warning, when the folder or the file cannot be written.
    static bool Store(std::string_view url, const Hash128& version, std::string_view bytes);
    static void Remove(std::string_view url, const Hash128& version);
};

}  // namespace engine
