#include "engine/AssetFolders.h"

#include <filesystem>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {

struct State {
    std::vector<std::string> roots;
    std::set<std::string, std::less<>> reported;
};

State& state() {
    static State s;
    return s;
}

void reset() {
    state().roots.clear();
    state().reported.clear();
}

bool safeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find_first_of("/\\", start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == ".." || part.empty())
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool check(std::string_view name, std::initializer_list<std::string_view> extensions, const char* kind) {
    State& s = state();
    if (s.roots.empty() || name.empty())
        return true;
    if (AssetFolders::Find(name, extensions))
        return true;
    if (s.reported.insert(std::string(name)).second) {
        std::string looked;
        for (auto ext : extensions)
            looked += (looked.empty() ? "" : " or ") + std::string(name) + std::string(ext);
        std::string where;
        for (auto& root : s.roots)
            where += (where.empty() ? "" : ", ") + root;
        Log::Warning(std::string("Missing ") + kind + " '" + std::string(name) + "': no " + looked + " in " +
                     where);
    }
    return false;
}

}  // namespace

void AssetFolders::SetRoots(std::vector<std::string> roots) {
    static bool registered = (ProcessState::RegisterReset(&reset), true);
    (void)registered;
    state().roots = std::move(roots);
    state().reported.clear();
}

const std::vector<std::string>& AssetFolders::Roots() {
    return state().roots;
}

std::optional<std::string> AssetFolders::Find(std::string_view name,
                                              std::initializer_list<std::string_view> extensions) {
    if (!safeName(name))
        return std::nullopt;
    std::error_code error;
    for (auto& root : state().roots) {
        for (auto ext : extensions) {
            std::filesystem::path path = std::filesystem::path(root) / (std::string(name) + std::string(ext));
            if (std::filesystem::is_regular_file(path, error))
                return path.string();
        }
    }
    return std::nullopt;
}

bool AssetFolders::CheckPicture(std::string_view name) {
    return check(name, {".png"}, "picture");
}
bool AssetFolders::CheckSound(std::string_view name) {
    return check(name, {".ogg", ".wav"}, "sound");
}

}  // namespace engine
