/*
 * Reads a folder tree into named archives, each with a sorted list of assets and the archives it
 * depends on. Read walks down from the root and hands each folder that directly holds assets to
 * readArchive, then resolveDependencies turns the direct dependencies into a complete, ordered
 * list. ReadFolder does the same for one folder without dependencies. Findings are appended to the
 * caller's problem list, and reading goes on where it can so that one run reports several of them.
 * Holds relies on both the sorting and the resolved lists, so it belongs after a successful read.
 */
#include "app/ContentSourceTree.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/AssetName.h"
#include "engine/stage/ContentJson.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDependsFile = "depends.json";
// What an archive can hold and still be opened by the game.
constexpr std::size_t kMaxEntries = 65536;

// Dot files and dot folders are left out of every listing, so they are neither packed nor
// reported.
bool hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// Directory listings in byte order, so a tree is read the same way everywhere.
std::vector<fs::directory_entry> sortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> list;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error))
        if (!hidden(it->path()))
            list.push_back(*it);
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return list;
}

// Looks at the folder's own files and not into its subfolders, which is how Read tells an archive
// from a folder that merely groups archives.
bool holdsArchiveFiles(const fs::path& folder) {
    for (auto& entry : sortedEntries(folder)) {
        std::error_code error;
        if (entry.is_regular_file(error) &&
            (IsAssetFileName(entry.path().filename().string()) || entry.path().filename() == kDependsFile))
            return true;
    }
    return false;
}

// generic_string puts forward slashes between the parts on every platform, so names match those
// written in depends.json.
std::string relativeName(const fs::path& path, const fs::path& base) {
    return path.lexically_relative(base).generic_string();
}

}  // namespace

// The name must be longer than the extension, so a bare ".png" is no asset while "a.png" is. The
// comparison is case-sensitive: "a.PNG" is refused.
bool IsAssetFileName(const std::string& fileName) {
    for (const char* extension : {".json", ".png", ".ogg", ".wav"})
        if (fileName.size() > std::string_view(extension).size() && fileName.ends_with(extension))
            return true;
    return false;
}

bool ContentSourceTree::readArchive(SourceArchive& archive, std::vector<SourceProblem>& problems,
                                    bool reportOthers) {
    std::vector<fs::path> pending{archive.folder};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        for (auto& entry : sortedEntries(folder)) {
            std::error_code error;
            const fs::path& path = entry.path();
            if (entry.is_directory(error)) {
                pending.push_back(path);
                continue;
            }
            const std::string name = relativeName(path, archive.folder);
            // name is relative to the archive's folder, so this skips just the list at its top. A
            // "sub/depends.json" is packed like any other asset.
            if (name == kDependsFile)
                continue;
            if (!IsAssetFileName(path.filename().string())) {
                if (reportOthers)
                    problems.push_back(
                        {false, path.string(), "not an asset (.json, .png, .ogg, .wav); it is not packed"});
                continue;
            }
            if (!engine::IsSafeAssetName(name)) {
                problems.push_back({true, path.string(), "'" + name + "' cannot be an asset name"});
                continue;
            }
            archive.entries.push_back(name);
        }
    }
    // Holds searches the entries with binary_search, which needs this order; the walk over pending
    // folders does not yield it.
    std::sort(archive.entries.begin(), archive.entries.end());
    if (archive.entries.size() > kMaxEntries) {
        problems.push_back(
            {true, archive.folder.string(), "holds more than " + std::to_string(kMaxEntries) + " assets"});
        return false;
    }

    const fs::path dependsPath = archive.folder / kDependsFile;
    std::error_code error;
    // An archive without the file simply has no dependencies.
    if (!fs::exists(dependsPath, error))
        return true;
    std::ifstream in(dependsPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    std::optional<nlohmann::json> list = engine::ParseContentJson(text.str(), why);
    if (!list || !list->is_array()) {
        problems.push_back({true, dependsPath.string(), list ? "must be a list of archive names" : why});
        return false;
    }
    for (auto& item : *list) {
        if (!item.is_string() || !engine::IsSafeAssetName(item.get<std::string>())) {
            problems.push_back({true, dependsPath.string(), "must be a list of archive names"});
            return false;
        }
        archive.depends.push_back(item.get<std::string>());
    }
    return true;
}

// Checks that each listed name exists before following any, since the walk below looks archives up
// with at(), which throws on an unknown name.
bool ContentSourceTree::resolveDependencies(std::vector<SourceProblem>& problems) {
    bool good = true;
    for (auto& [name, archive] : archives) {
        for (auto& dependency : archive.depends) {
            if (dependency == name || !archives.count(dependency)) {
                problems.push_back(
                    {true, (archive.folder / kDependsFile).string(),
                     "'" + dependency + "' " +
                         (dependency == name ? "is this archive itself" : "is no archive of the tree")});
                good = false;
            }
        }
    }
    if (!good)
        return false;

    // Depth first, each archive after everything it depends on; a name met again on the current path
    // is a cycle.
    for (auto& [archiveName, archive] : archives) {
        // A plain reference for the lambda: clang 14 cannot capture a structured binding.
        const std::string& name = archiveName;
        // Gathers what this one archive needs, directly or not. If a lists b and c, and b lists c,
        // the walk from a finishes c, then b, then a, so order becomes c, b.
        std::vector<std::string> order;
        std::set<std::string> done;
        std::vector<std::string> path;
        // A std::function, because the lambda has to call itself by name.
        std::function<bool(const std::string&)> visit = [&](const std::string& current) {
            if (std::find(path.begin(), path.end(), current) != path.end()) {
                // The text starts where the name first occurs on the path, not at the archive the
                // walk began with: from a, with b and c depending on each other, it reads "b -> c
                // -> b".
                std::string cycle;
                for (auto it = std::find(path.begin(), path.end(), current); it != path.end(); ++it)
                    cycle += *it + " -> ";
                problems.push_back({true, (archives.at(current).folder / kDependsFile).string(),
                                    "dependency cycle: " + cycle + current});
                return false;
            }
            // A dependency reached by two routes was already placed on the first one, so it is
            // listed once.
            if (done.count(current))
                return true;
            path.push_back(current);
            for (auto& dependency : archives.at(current).depends)
                if (!visit(dependency))
                    return false;
            path.pop_back();
            done.insert(current);
            // The starting archive is left out of its own list.
            if (current != name)
                order.push_back(current);
            return true;
        };
        if (!visit(name))
            return false;
        archive.dependencies = std::move(order);
    }
    return true;
}

std::optional<ContentSourceTree> ContentSourceTree::Read(const fs::path& root,
                                                         std::vector<SourceProblem>& problems) {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        problems.push_back({true, root.string(), "is not a folder"});
        return std::nullopt;
    }
    ContentSourceTree tree;
    bool good = true;
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        // An archive is not searched for further archives, as its subfolders belong to it. With
        // "books/2/a.json" and "books/2/img/b.png", books holds no file itself and is walked
        // through, "books/2" becomes the archive and "img/b.png" one of its entries. The root
        // never becomes an archive.
        if (folder != root && holdsArchiveFiles(folder)) {
            SourceArchive archive;
            archive.name = relativeName(folder, root);
            archive.folder = folder;
            if (!engine::IsSafeAssetName(archive.name)) {
                problems.push_back(
                    {true, folder.string(), "'" + archive.name + "' cannot be an archive name"});
                good = false;
                continue;
            }
            // readArchive stands before good so that it still runs after an earlier failure and
            // its problems are reported too.
            good = tree.readArchive(archive, problems, true) && good;
            tree.archives.emplace(archive.name, std::move(archive));
            continue;
        }
        for (auto& entry : sortedEntries(folder)) {
            if (entry.is_directory(error))
                pending.push_back(entry.path());
            else if (folder == root && IsAssetFileName(entry.path().filename().string()))
                problems.push_back({false, entry.path().string(),
                                    "lies at the top of the tree, outside every archive; it is not packed"});
        }
    }
    if (tree.archives.empty()) {
        problems.push_back({true, root.string(), "holds no archive folder"});
        return std::nullopt;
    }
    // The dependencies are checked even when good is already false, again to report more in one
    // run.
    if (!tree.resolveDependencies(problems) || !good)
        return std::nullopt;
    return tree;
}

std::optional<ContentSourceTree> ContentSourceTree::ReadFolder(const fs::path& folder,
                                                               std::vector<SourceProblem>& problems) {
    ContentSourceTree tree;
    SourceArchive archive;
    // A path written with a trailing slash, such as "books/2/", has an empty filename, so the name
    // "2" comes from its parent path.
    archive.name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    archive.folder = folder;
    if (!tree.readArchive(archive, problems, false))
        return std::nullopt;
    // A loose folder stands alone: what its depends.json names is not there to be checked.
    archive.depends.clear();
    tree.archives.emplace(archive.name, std::move(archive));
    return tree;
}

// dependencies already includes the indirect ones, so one pass over it is enough and no recursion
// is needed.
bool ContentSourceTree::Holds(const SourceArchive& archive, const std::string& entry) const {
    auto has = [&](const SourceArchive& a) {
        return std::binary_search(a.entries.begin(), a.entries.end(), entry);
    };
    if (has(archive))
        return true;
    for (auto& dependency : archive.dependencies)
        if (auto it = archives.find(dependency); it != archives.end() && has(it->second))
            return true;
    return false;
}
