#pragma once
// A content source tree as authors lay it out: one folder per archive (SRC/book/bk0_ch1/,
// SRC/shared/characters/), each with an optional depends.json listing the archives it depends on
// directly. A folder that directly holds an asset file or a depends.json is an archive, named by its
// path under the tree, and everything below it belongs to it under names relative to it
// ("maren/face_idle.png"); an archive whose assets all sit in subfolders marks itself with a
// depends.json, "[]" when it depends on nothing. It reads the layout and the dependencies; the lint
// and the packer use it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct SourceArchive {
    std::string name;
    std::filesystem::path folder;
    std::vector<std::string> entries;       // entry names in byte order; depends.json is not one
    std::vector<std::string> depends;       // as depends.json lists them
    std::vector<std::string> dependencies;  // direct and indirect, each after what it depends on
};

// A problem with the tree itself: a path and what is wrong there.
struct SourceProblem {
    bool error = true;
    std::string path;
    std::string text;
};

class ContentSourceTree {
public:
    // Reads a tree. Returns nothing when the tree cannot be used (no such folder, a dependency that
    // names no archive, a cycle); `problems` lists every error and warning found either way.
    static std::optional<ContentSourceTree> Read(const std::filesystem::path& root,
                                                 std::vector<SourceProblem>& problems);
    // One folder as a single archive without dependencies, for linting a loose chapter folder.
    static std::optional<ContentSourceTree> ReadFolder(const std::filesystem::path& folder,
                                                       std::vector<SourceProblem>& problems);

    const std::map<std::string, SourceArchive>& Archives() const { return archives; }
    // Whether the archive or one of its dependencies holds the entry.
    bool Holds(const SourceArchive& archive, const std::string& entry) const;

private:
    bool readArchive(SourceArchive& archive, std::vector<SourceProblem>& problems, bool reportOthers);
    bool resolveDependencies(std::vector<SourceProblem>& problems);

    std::map<std::string, SourceArchive> archives;
};

// Files the packer takes: scripts and tables (.json, with .figure.json and .anim.json), pictures
// (.png) and sounds (.ogg, .wav).
bool IsAssetFileName(const std::string& fileName);
