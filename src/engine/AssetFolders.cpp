/*
 * Resolves asset names to bytes through process-wide sources, searched in a fixed order: the
 * roots, the archives, then the later roots. Lookups and loads walk that same order, so a name in
 * an earlier source hides the same name further on. The setters each replace one source and forget
 * which missing names were already reported, so a name still missing is warned about again.
 * Checking a name only looks for it and logs; loading reads the bytes, from a file or an archive
 * entry.
 */
#include "engine/AssetFolders.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/content/AssetName.h"

namespace engine {

namespace {

struct State {
    std::vector<std::string> roots;
    std::vector<std::shared_ptr<ContentArchive>> archives;
    std::vector<std::string> laterRoots;
    std::set<std::string, std::less<>> reported;
};

State& state() {
    static State s;
    return s;
}

// Run through ProcessState; it must clear each field of State, or sources and reported names would
// outlive the reset.
void reset() {
    state().roots.clear();
    state().archives.clear();
    state().laterRoots.clear();
    state().reported.clear();
}

// Opens at the end so that the position is the file size; a failed open or a failed tellg both
// come out as -1. Failures are logged and return null.
ContentAssetRef readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        Log::Warning("Cannot read '" + path + "'");
        return nullptr;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size) > MaxAssetBytes()) {
        Log::Warning("'" + path + "' is larger than CONTENT_MAX_ASSET_BYTES; it is not read");
        return nullptr;
    }
    auto asset = std::make_shared<ContentAsset>();
    asset->name = path;
    // Reserving first leaves the padding as spare capacity behind the data, while size() stays the
    // true file length.
    asset->bytes.reserve(static_cast<std::size_t>(size) + kContentAssetPadding);
    asset->bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(asset->bytes.data(), size)) {
        Log::Warning("Cannot read '" + path + "'");
        return nullptr;
    }
    return asset;
}

void registerReset() {
    // The static initialiser runs once, so however many setters are called, the reset is
    // registered a single time.
    static bool registered = (ProcessState::RegisterReset(&reset), true);
    (void)registered;
}

// True means there is nothing to report, which includes an empty name and having no sources at
// all. It does not promise that a load will succeed.
bool check(std::string_view name, std::initializer_list<std::string_view> extensions, const char* kind) {
    State& s = state();
    if ((s.roots.empty() && s.archives.empty() && s.laterRoots.empty()) || name.empty())
        return true;
    if (AssetFolders::Has(name, extensions))
        return true;
    // The insert succeeds only the first time, which limits the warning to one per name. For sound
    // "bell" it reads "no bell.ogg or bell.wav in" and then the sources.
    if (s.reported.insert(std::string(name)).second) {
        std::string looked;
        for (auto ext : extensions)
            looked += (looked.empty() ? "" : " or ") + std::string(name) + std::string(ext);
        Log::Warning(std::string("Missing ") + kind + " '" + std::string(name) + "': no " + looked + " in " +
                     AssetFolders::Where());
    }
    return false;
}

}  // namespace

void AssetFolders::SetRoots(std::vector<std::string> roots) {
    registerReset();
    state().roots = std::move(roots);
    state().reported.clear();
}

const std::vector<std::string>& AssetFolders::Roots() {
    return state().roots;
}

void AssetFolders::SetArchives(std::vector<std::shared_ptr<ContentArchive>> archives) {
    registerReset();
    // The searches dereference each archive without a test, so null entries are dropped here.
    std::erase(archives, nullptr);
    state().archives = std::move(archives);
    state().reported.clear();
}

const std::vector<std::shared_ptr<ContentArchive>>& AssetFolders::Archives() {
    return state().archives;
}

void AssetFolders::SetLaterRoots(std::vector<std::string> roots) {
    registerReset();
    state().laterRoots = std::move(roots);
    state().reported.clear();
}

// Covers the first roots only: a name held by an archive or a later root gives nullopt.
std::optional<std::string> AssetFolders::Find(std::string_view name,
                                              std::initializer_list<std::string_view> extensions) {
    return findIn(state().roots, name, extensions);
}

// Folders take precedence over extensions: a .wav in the first root wins over an .ogg in the
// second.
std::optional<std::string> AssetFolders::findIn(const std::vector<std::string>& roots, std::string_view name,
                                                std::initializer_list<std::string_view> extensions) {
    if (!IsSafeAssetName(name))
        return std::nullopt;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    std::error_code error;
    for (auto& root : roots) {
        for (auto ext : extensions) {
            std::filesystem::path path = std::filesystem::path(root) / (std::string(name) + std::string(ext));
            if (std::filesystem::is_regular_file(path, error))
                return path.string();
        }
    }
    return std::nullopt;
}

bool AssetFolders::Has(std::string_view name, std::initializer_list<std::string_view> extensions) {
    if (Find(name, extensions))
        return true;
    // Find gives nullopt for a rejected name as well as an absent one, so the name is tested again
    // before the archives see it.
    if (!IsSafeAssetName(name))
        return false;
    for (auto& archive : state().archives)
        if (archive->Find(name, extensions))
            return true;
    return findIn(state().laterRoots, name, extensions).has_value();
}

// The first match decides: if reading it fails the result is null, and later sources are not
// tried.
ContentAssetRef AssetFolders::Load(std::string_view name,
                                   std::initializer_list<std::string_view> extensions) {
    if (std::optional<std::string> path = Find(name, extensions))
        return readFile(*path);
    if (!IsSafeAssetName(name))
        return nullptr;
    for (auto& archive : state().archives)
        if (std::optional<std::string> entry = archive->Find(name, extensions))
            return archive->LoadAsset(*entry);
    if (std::optional<std::string> path = findIn(state().laterRoots, name, extensions))
        return readFile(*path);
    return nullptr;
}

// Prefers a content folder beside the program, then the share folder one level up; empty when
// neither exists or the program's folder is unknown.
std::string AssetFolders::GameContentFolder() {
    const std::string program = ExecutableFolder();
    if (program.empty())
        return {};
    std::error_code error;
    for (const std::filesystem::path& candidate :
         {std::filesystem::path(program) / "content",
          std::filesystem::path(program) / ".." / "share" / "velorath" / "content"})
        if (std::filesystem::is_directory(candidate, error))
            return std::filesystem::weakly_canonical(candidate, error).string();
    return {};
}

// Lists the sources in search order for the warning, such as "data, archive 'base'".
std::string AssetFolders::Where() {
    std::string where;
    for (auto& root : state().roots)
        where += (where.empty() ? "" : ", ") + root;
    for (auto& archive : state().archives)
        where += (where.empty() ? "archive '" : ", archive '") + archive->Name() + "'";
    for (auto& root : state().laterRoots)
        where += (where.empty() ? "" : ", ") + root;
    return where.empty() ? std::string("no content folder") : where;
}

bool AssetFolders::CheckPicture(std::string_view name) {
    return check(name, {".png"}, "picture");
}
bool AssetFolders::CheckSound(std::string_view name) {
    // Within one folder or root the .ogg is tried before the .wav.
    return check(name, {".ogg", ".wav"}, "sound");
}

}  // namespace engine
