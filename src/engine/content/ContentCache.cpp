/*
 * Maps a URL and a version to one file in a flat folder and keeps no state in memory, so each call
 * works the path out again. Store writes beside the target, renames over it and only then sweeps
 * out files sharing the URL's prefix, so a failed write leaves earlier versions in place. Read and
 * Contains look just at the final name and do not see a copy still being written.
 */
#include "engine/content/ContentCache.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/UserFolders.h"
#include "engine/content/ContentArchive.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The URL part of a file name: every version of one URL shares it, so older ones can be found.
std::string urlKey(std::string_view url) {
    // 32 hex digits are the first 128 bits of the digest, so a key has a fixed length and no
    // character that a path treats specially.
    return Sha256Hex(url).substr(0, 32);
}

}  // namespace

std::string ContentCache::Folder() {
    std::string configured = Settings::Current().GetString("CONTENT_CACHE_DIR", "");
    if (!configured.empty())
        return (fs::path(configured) / "bundles").string();
    return (fs::path(UserCacheFolder()) / "velorath" / "bundles").string();
}

std::string ContentCache::PathOf(std::string_view url, const Hash128& version) {
    // 32 hex digits, a dash, 32 more for the version and ".zip" make 69 characters. Store finds a
    // URL's other versions by the key and dash at the front.
    return (fs::path(Folder()) / (urlKey(url) + "-" + version.ToString() + ".zip")).string();
}

bool ContentCache::Contains(std::string_view url, const Hash128& version) {
    std::error_code error;
    return fs::is_regular_file(PathOf(url, version), error);
}

std::optional<std::string> ContentCache::Read(std::string_view url, const Hash128& version) {
    std::ifstream in(PathOf(url, version), std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    // A file larger than any archive may be counts as one that does not read.
    if (size < 0 || static_cast<std::uint64_t>(size) > MaxArchiveBytes())
        return std::nullopt;
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}

bool ContentCache::Store(std::string_view url, const Hash128& version, std::string_view bytes) {
    const fs::path folder = Folder();
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path target = PathOf(url, version);
    // In the target's own folder, so the rename stays on one file system; the process id keeps two
    // processes storing the same version out of each other's file.
    const fs::path temporary = target.string() + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            Log::Warning("Content cache: cannot write '" + temporary.string() + "'");
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        Log::Warning("Content cache: cannot store '" + target.string() + "'");
        return false;
    }
    // Older versions of the same URL are never asked for again, and half-written copies left by a run
    // that stopped while storing are never finished.
    const std::string prefix = urlKey(url) + "-";
    const std::string keep = target.filename().string();
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        const bool copy = file.ends_with(".zip") || file.find(".zip.part") != std::string::npos;
        if (file.starts_with(prefix) && copy && file != keep) {
            // A separate error code, as the loop's condition reads `error` and one failed removal
            // must not end the sweep.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    return true;
}

void ContentCache::Remove(std::string_view url, const Hash128& version) {
    std::error_code error;
    fs::remove(PathOf(url, version), error);
}

}  // namespace engine
