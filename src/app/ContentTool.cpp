/*
 * Implements two commands, one that lints content and one that lints a source tree and then packs
 * it into archives with a manifest. Both read the input through ContentSourceTree and collect all
 * findings in one Report, whose error count decides the exit code. Linting goes archive by
 * archive: each JSON file is sorted by its name and shape into figure, camera clip, table or
 * script, and scripts run through a ScriptLibrary that sends its diagnostics back to the same
 * Report. Packing starts only after the whole tree has linted without an error, and the manifest
 * is written last. Exit code 0 means done, 1 means problems in the content or its files, 2 means
 * bad arguments.
 */
#include "app/ContentTool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/ContentSourceTree.h"
#include "engine/AssetFolders.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetName.h"
#include "engine/stage/AnimationClip.h"
#include "engine/stage/ContentJson.h"
#include "engine/stage/FigureAsset.h"
#include "game/affinity/Affinity.h"
#include "game/affinity/AffinityDictionary.h"
#include "game/affinity/UnlockableKeyDictionary.h"
#include "game/menu/ChapterNames.h"
#include "game/story/ScriptLint.h"
#include "game/story/ScriptLoader.h"

namespace fs = std::filesystem;

namespace {

const char* kBundleUsage = "usage: velorath bundle SRC OUT --platform PLATFORM --version VERSION\n";
const char* kLintUsage = "usage: velorath lint PATH   (a script, a folder of scripts or a source tree)\n";

// Counts findings while printing each one at once. The commands read `errors` for their exit code,
// so a finding that should fail a run has to go through `add` with `error` set. `err` is a
// reference, so the stream must outlive the report.
struct Report {
    int errors = 0;
    int warnings = 0;
    std::ostream& err;

    void add(bool error, const std::string& line) {
        // The conditional yields the counter itself, not a copy, so the increment reaches the
        // chosen member.
        ++(error ? errors : warnings);
        err << line << "\n";
    }
    void add(const SourceProblem& problem) {
        add(problem.error, problem.path + ": " + (problem.error ? "error: " : "warning: ") + problem.text);
    }
    void add(const LintDiagnostic& diagnostic) {
        add(diagnostic.severity == LintSeverity::Error, diagnostic.ToString());
    }
    void summary() const {
        err << errors << (errors == 1 ? " error, " : " errors, ") << warnings
            << (warnings == 1 ? " warning\n" : " warnings\n");
    }
};

// Reads a whole file as bytes. Opening at the end makes `tellg` return the size, so the text is
// allocated once. A file that cannot be opened or gives fewer bytes than its size returns nothing;
// an empty file returns an empty string, so callers must test the optional and not the text.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    in.seekg(0);
    std::string text;
    // Spare capacity lets the script loader parse the text in place.
    text.reserve(static_cast<std::size_t>(size) + simdjson::SIMDJSON_PADDING);
    // Stays within the capacity reserved above, so the buffer does not move and the padding bytes
    // remain available behind the text.
    text.resize(static_cast<std::size_t>(size));
    if (!in.read(text.data(), size))
        return std::nullopt;
    return text;
}

// Cuts by length alone and does not look at what it removes, so callers first test `ends_with`.
// "cg01_thumb.png" has 14 characters and the suffix "_thumb.png" 10, which leaves "cg01".
std::string stripSuffix(const std::string& name, std::string_view suffix) {
    return name.substr(0, name.size() - suffix.size());
}

// A loose script or folder plays with the game's own content folder behind it, so the lint looks there
// too; a packed archive has only itself and its dependencies.
struct LooseFallback {
    std::string folder;  // "" for none
};

constexpr const char* kCGThumbnailArchive = "cgthumbnail";
constexpr std::string_view kThumbSuffix = "_thumb.png";
constexpr std::string_view kAffinityTablePrefix = "AffinityDictionary_Book";
constexpr std::string_view kUnlocksTablePrefix = "Unlockables_Book";

// Entry names use '/' whatever the depth, so the part after the last one is the file name; a name
// without a slash comes back whole.
std::string fileNameOf(const std::string& entry) {
    const std::size_t slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// The 5 is the length of ".json", and the size test demands at least one character between prefix
// and extension. "AffinityDictionary_Book1.json" has 29 characters against 23 + 5 = 28 and is a
// table; "AffinityDictionary_Book.json" has exactly 28 and is not. The folder part is ignored, so
// tables may sit in subfolders.
bool isTable(const std::string& entry, std::string_view prefix) {
    const std::string name = fileNameOf(entry);
    return name.starts_with(prefix) && name.ends_with(".json") && name.size() > prefix.size() + 5;
}

// What the tables of a script's book name, for the rules of its commands: the IDs of the figures the
// archive can use, the keys of the affinity dictionaries (in the menu's "affinity" archive, or beside
// the script) and the CGs the gallery has thumbnails for. A kind without any table is not checked.
std::map<std::string, KnownNames, std::less<>> bookTables(const ContentSourceTree& tree,
                                                          const SourceArchive& archive,
                                                          const std::string& where) {
    // Pointers into the tree's map, the archive itself first. They stay valid because the tree is
    // const here and outlives the call. A dependency that is not in the map is passed over.
    std::vector<const SourceArchive*> reach{&archive};
    for (const std::string& dependency : archive.dependencies)
        if (auto found = tree.Archives().find(dependency); found != tree.Archives().end())
            reach.push_back(&found->second);
    std::map<std::string, KnownNames, std::less<>> tables;
    // Creates the kind on its first name, so a kind for which no name was found is absent from the
    // result, even when a table for it was read. The first caller's `tableWhere` is kept as the
    // place named in messages; later ones only add names.
    auto add = [&](const char* kind, std::string name, std::string tableWhere) {
        KnownNames& table = tables[kind];
        if (table.where.empty())
            table.where = std::move(tableWhere);
        table.names.insert(std::move(name));
    };

    // Filled by the parsers below and then dropped. This function only gathers names: a file that
    // cannot be read or parsed adds none, and reporting it is left to the pass in lintArchive that
    // visits the file as an entry.
    std::string error;
    for (const SourceArchive* each : reach)
        for (const std::string& entry : each->entries)
            if (entry.ends_with(".figure.json"))
                if (std::optional<std::string> text = readFile(each->folder / entry))
                    if (auto figure = engine::FigureAsset::FromJson(*text, error);
                        figure && !figure->id.empty())
                        add("character", figure->id, "the figures of " + where);

    // Starts from the same archives and adds the menu's archive even when the script's archive
    // does not depend on it. The address comparison keeps that archive from being listed twice
    // when it is the one being linted.
    std::vector<const SourceArchive*> withDictionaries = reach;
    if (auto menu = tree.Archives().find(Affinity::BundleName);
        menu != tree.Archives().end() && &menu->second != &archive)
        withDictionaries.push_back(&menu->second);
    for (const SourceArchive* each : withDictionaries)
        for (const std::string& entry : each->entries)
            if (isTable(entry, kAffinityTablePrefix))
                if (std::optional<std::string> text = readFile(each->folder / entry))
                    if (auto dictionary = AffinityDictionary::FromJson(*text, error))
                        for (const AffinityKey& key : dictionary->affinityKeys)
                            add("affinity key", key.key, "the affinity dictionaries");

    // Looked up by name in the whole tree, without regard to dependencies. The size test skips a
    // file called just "_thumb.png", which would give an empty CG name. A folder part stays in the
    // name, so "a/b_thumb.png" gives "a/b".
    if (auto thumbnails = tree.Archives().find(kCGThumbnailArchive); thumbnails != tree.Archives().end())
        for (const std::string& entry : thumbnails->second.entries)
            if (entry.ends_with(kThumbSuffix) && entry.size() > kThumbSuffix.size())
                add("CG", stripSuffix(entry, kThumbSuffix),
                    "the thumbnails of the archive '" + std::string(kCGThumbnailArchive) + "'");
    return tables;
}

// A dictionary table of the "affinity" archive: it must read, and its slots must fit the scores.
void lintTable(const fs::path& path, const std::string& entry, const std::string& text, Report& report) {
    std::string error;
    // A target equal to DefaultSlotCount still passes; the warning starts one above it. These are
    // warnings, so they do not keep a bundle from being written.
    auto warnSlot = [&](const std::string& key, int target) {
        if (target > Affinity::DefaultSlotCount)
            report.add(false, path.string() + ": warning: '" + key + "' is for character slot " +
                                  std::to_string(target) + ", but the game keeps " +
                                  std::to_string(Affinity::DefaultSlotCount) + "; it never counts");
    };
    // The file name alone chooses the parser. JSON that matches neither prefix falls through
    // without a finding, so renaming a dictionary also switches off its checks.
    if (isTable(entry, kAffinityTablePrefix)) {
        std::optional<AffinityDictionary> dictionary = AffinityDictionary::FromJson(text, error);
        if (!dictionary) {
            report.add(true, path.string() + ": error: " + error);
            return;
        }
        for (const AffinityKey& key : dictionary->affinityKeys)
            warnSlot(key.key, key.AffinityTarget);
        if (dictionary->Total <= 0)
            report.add(false, path.string() + ": warning: Total is " + std::to_string(dictionary->Total) +
                                  "; the affinity bar needs the points the group can give");
    } else if (isTable(entry, kUnlocksTablePrefix)) {
        std::optional<UnlockableKeyDictionary> dictionary = UnlockableKeyDictionary::FromJson(text, error);
        if (!dictionary) {
            report.add(true, path.string() + ": error: " + error);
            return;
        }
        for (const UnlockableKey& rule : dictionary->unlockableKeys)
            warnSlot(rule.key, rule.AffinityTarget);
    }
}

// Lints everything one archive holds: its scripts through the command kinds' rules, its figures and
// camera clips, and its tables as JSON. Assets are checked against the archive and its dependencies.
void lintArchive(const ContentSourceTree& tree, const SourceArchive& archive, std::string where,
                 Report& report, const std::optional<std::string>& onlyEntry = std::nullopt,
                 const LooseFallback& fallback = {}) {
    // Filled in steps whose order matters: `where` gets its fallback text before it is copied into
    // the holder and passed to bookTables, and the holder is complete before it goes into the
    // library's lint options. The lambdas capture by reference, so the holder and the library must
    // not outlive this call.
    AssetHolder holder;
    if (!fallback.folder.empty())
        where += " or the game's content folder '" + fallback.folder + "'";
    holder.where = where;
    holder.holds = [&](AssetKind kind, std::string_view name) {
        std::error_code error;
        // A kind may have several extensions, and one existing file is enough. The tree is asked
        // first, then the fallback folder on disk. There the name, which comes from content,
        // becomes part of a real path, so it must pass IsSafeAssetName before the file is looked
        // for. The error_code form turns a file system failure into "not there" instead of an
        // exception.
        for (std::string_view extension : AssetExtensions(kind)) {
            const std::string file = std::string(name) + std::string(extension);
            if (tree.Holds(archive, file))
                return true;
            if (!fallback.folder.empty() && engine::IsSafeAssetName(name) &&
                fs::is_regular_file(fs::path(fallback.folder) / file, error))
                return true;
        }
        return false;
    };
    holder.tables = bookTables(tree, archive, where);

    // The library asks for scripts by name without extension. A name is served only if the archive
    // lists it, so a script that exists only in a dependency or on disk outside the entries counts
    // as missing. The binary search relies on `entries` being in byte order.
    ScriptLibrary library([&](const std::string& name) -> std::optional<std::string> {
        const std::string entry = name + ".json";
        if (!std::binary_search(archive.entries.begin(), archive.entries.end(), entry))
            return std::nullopt;
        return readFile(archive.folder / entry);
    });
    // The loader's errors and warnings and the lint's findings, placed in their files, come here.
    library.SetDisplayName(
        [&](const std::string& name) { return (archive.folder / (name + ".json")).string(); });
    library.SetLintOptions({"", holder});
    // Set before the first Load, because diagnostics arrive through it while a script loads. They
    // share the report with the checks below, so script errors fail the run like any other.
    library.SetSink([&](const ScriptDiagnostic& diagnostic) { report.add(diagnostic); });

    for (const std::string& entry : archive.entries) {
        const fs::path path = archive.folder / entry;
        // With `onlyEntry` set, the other files of the folder still serve as assets and tables,
        // but they are not linted themselves.
        if (!entry.ends_with(".json") || (onlyEntry && entry != *onlyEntry))
            continue;
        // The checks run from general to special, each ending the entry with `continue` so that
        // one fault gives one message and not a chain of follow-ups: readable, valid JSON, then
        // figure, clip, table or script. The figure and clip suffixes also end in ".json", so they
        // must be tested before the general case.
        std::optional<std::string> text = readFile(path);
        if (!text) {
            report.add(true, path.string() + ": error: cannot be read");
            continue;
        }
        // A file that is not JSON is reported at its fault, as a compiler would, whatever kind it is.
        if (std::optional<engine::JsonFault> fault = engine::FindJsonFault(*text)) {
            // Turns the fault's offset into a line and column, giving messages of the form
            // "path:12:5: error: ...".
            const engine::TextPosition at = engine::JsonLocator(*text).Position(fault->offset);
            report.add(true, path.string() + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                                 ": error: not valid JSON: " + fault->message);
            continue;
        }
        std::string error;
        if (entry.ends_with(".figure.json")) {
            std::optional<engine::FigureAsset> figure = engine::FigureAsset::FromJson(*text, error);
            if (!figure) {
                report.add(true, path.string() + ": error: " + error);
                continue;
            }
            // An empty sprite name is accepted as a layer without a picture. Otherwise the picture
            // is looked up through the same `holds` the scripts use, so dependencies and the
            // fallback folder count here too.
            auto requirePicture = [&](const std::string& sprite, const std::string& layer) {
                if (!sprite.empty() && !holder.holds(AssetKind::Picture, sprite))
                    report.add(true, path.string() + ": error: picture '" + sprite + "' of layer '" + layer +
                                         "' is not in " + where);
            };
            for (auto& layer : figure->layers)
                requirePicture(layer.sprite, layer.name);
            // A skin maps layer names to replacement sprites. These are checked besides the
            // layers' own, since a picture used only by a skin would not show up in the loop
            // above.
            for (auto& [skin, sprites] : figure->skins)
                for (auto& [layer, sprite] : sprites)
                    requirePicture(sprite, layer);
            continue;
        }
        if (entry.ends_with(".anim.json")) {
            if (!engine::AnimationClip::FromJson(*text, error))
                report.add(true, path.string() + ": error: " + error);
            continue;
        }
        // The syntax is already known to be valid, but this parser can still refuse the text and
        // then supplies its own message.
        std::optional<nlohmann::json> json = engine::ParseContentJson(*text, error);
        if (!json) {
            report.add(true, path.string() + ": error: " + error);
            continue;
        }
        // A script is recognised by its top-level "commandBlocks" and not by its name or folder.
        // An object without that key, or an array, is treated as a table.
        if (!json->is_object() || !json->contains("commandBlocks")) {
            lintTable(path, entry, *text, report);
            continue;  // another table: any JSON will do
        }
        // Each script is checked once, by the library, when it or a script naming it first loads.
        engine::LogCapture log;
        // The returned script is not needed: findings come through the sink, and whatever the load
        // logs is caught by the capture declared just before it. A fresh capture for each entry
        // ties the lines to this file; Info lines are left out.
        library.Load(stripSuffix(entry, ".json"));
        for (auto& line : log.Lines())
            if (line.level != engine::LogLevel::Info)
                report.add(line.level == engine::LogLevel::Error,
                           path.string() + ": " +
                               (line.level == engine::LogLevel::Error ? "error: " : "warning: ") + line.text);
    }
}

// The menu's content for every chapter of the tree: the main screen loads a cover for each, the chapter's
// own or the book's locked one, and cannot go on without it; chapter selection shows its name. A tree
// without covers or names is not checked for them: they come from elsewhere.
void lintChapterMenus(const ContentSourceTree& tree, Report& report) {
    const auto& archives = tree.Archives();
    const bool hasCovers = std::any_of(archives.begin(), archives.end(), [](const auto& archive) {
        return archive.first.starts_with("bookcover/");
    });
    // Stays empty when the tree has no names archive or its file cannot be read or parsed, and the
    // name check below is then skipped instead of warning for every chapter.
    std::optional<ChapterNames> names;
    fs::path namesPath;
    if (auto found = archives.find(ChapterNames::BundleName); found != archives.end()) {
        namesPath = found->second.folder / (std::string(ChapterNames::AssetName) + ".json");
        std::string error;
        if (std::optional<std::string> text = readFile(namesPath)) {
            names = ChapterNames::FromJson(*text, error);
            // Text that is not JSON at all is already reported at its fault.
            if (!names && !engine::FindJsonFault(*text))
                report.add(true, namesPath.string() + ": error: " + error);
        }
    }
    // The whole name must match. "book/bk0_ch1" gives group 1 "bk0", group 2 "0" and group 3 "1".
    // At most nine digits are allowed, so the largest number, 999999999, fits an int and
    // `std::stoi` below cannot overflow; longer numbers do not match and are passed over.
    const std::regex chapterName(R"(book/(bk(\d{1,9}))_ch(\d{1,9}))");
    for (auto& [name, archive] : archives) {
        // The match holds iterators into `name`. That works because `name` refers to the map's own
        // key, which lives through the loop body.
        std::smatch match;
        if (!std::regex_match(name, match, chapterName))
            continue;
        const std::string book = match[2].str(), chapter = match[3].str();
        if (names && names->getName(std::stoi(book), std::stoi(chapter)).empty())
            report.add(false, namesPath.string() + ": warning: names no chapter " + chapter + " of book " +
                                  book + " ('" + name + "'); its card and popup show no name");
        if (!hasCovers)
            continue;
        // For "book/bk0_ch1" the two covers are "bk0_ch1" and "bk0_locked", looked for as the
        // archives "bookcover/bk0_ch1" and "bookcover/bk0_locked", each expected to hold a picture
        // of its own name. A missing archive is an error, a missing picture only a warning. The
        // locked cover belongs to the book, so its absence is reported once for each of the book's
        // chapters.
        for (const std::string& cover :
             {name.substr(std::string("book/").size()), match[1].str() + "_locked"}) {
            auto found = archives.find("bookcover/" + cover);
            if (found == archives.end())
                report.add(true, archive.folder.string() + ": error: no cover archive 'bookcover/" + cover +
                                     "'; the main screen loads it for this chapter and stops at the network "
                                     "alert without it");
            else if (!std::binary_search(found->second.entries.begin(), found->second.entries.end(),
                                         cover + ".png"))
                report.add(false, found->second.folder.string() + ": warning: holds no picture '" + cover +
                                      ".png'; the chapter's card shows no cover");
        }
    }
}

void lintTree(const ContentSourceTree& tree, bool looseFolder, Report& report) {
    // Only a loose folder gets the game's content folder as a fallback. An empty string switches
    // it off for a real tree, whose archives must find everything in themselves or their
    // dependencies.
    const LooseFallback fallback{looseFolder ? engine::AssetFolders::GameContentFolder() : std::string()};
    for (auto& [name, archive] : tree.Archives())
        lintArchive(tree, archive,
                    looseFolder ? "the folder '" + archive.folder.string() + "'"
                                : "the archive '" + name + "' or its dependencies",
                    report, std::nullopt, fallback);
    // A loose folder is a single archive without the menu's archives, so the checks across
    // chapters apply to a tree alone.
    if (!looseFolder)
        lintChapterMenus(tree, report);
}

// For values that become exactly one level of the output path. A slash would add levels to
// OUT/PLATFORM/VERSION, and the version also names the manifest file.
bool isPlainFolderName(const std::string& text) {
    return engine::IsSafeAssetName(text) && text.find('/') == std::string::npos;
}

// Creates missing parent folders, which archive names with slashes need, and replaces an existing
// file. The result of creating the folders is not tested: if it failed, opening the file fails too
// and is reported below.
bool writeFile(const fs::path& path, const std::string& bytes, std::string& error) {
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    if (fs::is_directory(path, code)) {
        error = path.string() + " is a folder";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so the single check covers a failed open, a
    // failed write and a disk that fills up at the last moment.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

// Takes one path and picks the mode from what lies there: a file, a folder holding assets, or a
// tree. Warnings alone still give exit code 0.
int LintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kLintUsage;
        return 0;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        err << "velorath lint: " << (args.empty() ? "no path given" : "one path is linted at a time") << "\n"
            << kLintUsage;
        return 2;
    }
    const fs::path path = args[0];
    Report report{0, 0, err};
    std::vector<SourceProblem> problems;
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        // A script alone is linted against its own folder, where its assets sit; what else lies there
        // is not its business.
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        std::optional<ContentSourceTree> tree = ContentSourceTree::ReadFolder(folder, problems);
        // ReadFolder yields a single archive, so `begin()` is the folder itself. The script's bare
        // file name matches its entry name because it sits directly in that folder.
        if (tree)
            lintArchive(*tree, tree->Archives().begin()->second, "the folder '" + folder.string() + "'",
                        report, path.filename().string(), {engine::AssetFolders::GameContentFolder()});
        else
            for (auto& problem : problems)
                report.add(problem);
        report.summary();
        // An unusable tree fails the run by itself, whatever the error count says.
        return report.errors > 0 || !tree ? 1 : 0;
    }
    if (!fs::is_directory(path, error)) {
        err << "velorath lint: " << path.string() << " is neither a file nor a folder\n";
        return 2;
    }
    // A folder that holds assets itself is a loose chapter folder; one that holds only folders is a tree.
    bool loose = false;
    // Looks at the folder's direct files only; one asset file is enough to make it loose. If the
    // folder cannot be opened, the iterator starts at its end and the path is read as a tree.
    for (auto& entry : fs::directory_iterator(path, error))
        loose = loose || (entry.is_regular_file() && IsAssetFileName(entry.path().filename().string()));
    std::optional<ContentSourceTree> tree =
        loose ? ContentSourceTree::ReadFolder(path, problems) : ContentSourceTree::Read(path, problems);
    for (auto& problem : problems)
        report.add(problem);
    if (tree)
        lintTree(*tree, loose, report);
    report.summary();
    return report.errors > 0 || !tree ? 1 : 0;
}

// Works in three stages: arguments, checks, writing. Each stage returns on failure, so the later
// ones can rely on its results.
int BundleCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    std::string platform, version;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kBundleUsage;
            return 0;
        }
        if (a == "--platform" || a == "--version") {
            // The value must exist and be a plain folder name; `++i` below then steps over it so
            // that it is not taken for a path. If an option is repeated, its last value counts.
            if (i + 1 >= args.size() || !isPlainFolderName(args[i + 1])) {
                err << "velorath bundle: " << a << " needs a folder name\n" << kBundleUsage;
                return 2;
            }
            (a == "--platform" ? platform : version) = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            err << "velorath bundle: unknown option " << a << "\n" << kBundleUsage;
            return 2;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2 || platform.empty() || version.empty()) {
        err << "velorath bundle: "
            << (paths.size() != 2 ? "needs a source tree and an output folder"
                                  : "needs --platform and --version")
            << "\n"
            << kBundleUsage;
        return 2;
    }

    Report report{0, 0, err};
    std::vector<SourceProblem> problems;
    std::optional<ContentSourceTree> tree = ContentSourceTree::Read(paths[0], problems);
    for (auto& problem : problems)
        report.add(problem);
    if (tree) {
        // The manifest is written as a file named after the version, inside the version's folder.
        // With version "v7", an archive "v7" would be the same file, and "v7/menu" would need a
        // folder where that file goes.
        for (auto& [name, archive] : tree->Archives())
            if (name == version || name.starts_with(version + "/"))
                report.add(true, archive.folder.string() + ": error: '" + name +
                                     "' would clash with the manifest archive '" + version + "'");
        lintTree(*tree, false, report);
    }
    // The last gate before any output: all archives are linted by now, so a faulty tree leaves the
    // output folder untouched.
    if (!tree || report.errors > 0) {
        report.summary();
        err << "velorath bundle: nothing was written\n";
        return 1;
    }

    const fs::path target = fs::path(paths[1]) / platform / version;
    engine::AssetBundleManifest manifest;
    std::string error;
    // The archives come in name order and their entries in byte order, so the same tree is packed
    // in the same order on every run.
    for (auto& [name, archive] : tree->Archives()) {
        engine::ArchiveWriter writer;
        for (const std::string& entry : archive.entries) {
            std::optional<std::string> bytes = readFile(archive.folder / entry);
            if (!bytes) {
                err << "velorath bundle: cannot read " << (archive.folder / entry).string() << "\n";
                return 1;
            }
            writer.Add(entry, std::move(*bytes));
        }
        std::optional<std::string> bytes = writer.Finish(error);
        // `error` is set by whichever step failed, Finish or writeFile. The archive's name may
        // contain slashes, and writeFile creates the folders for them.
        if (!bytes || !writeFile(target / name, *bytes, error)) {
            err << "velorath bundle: " << name << ": " << error << "\n";
            return 1;
        }
        // Taken over the same finished bytes that were just written, not over the source files.
        // The manifest receives the full dependency list, indirect ones included, and not just
        // what depends.json names.
        const engine::Hash128 hash = engine::Hash128::Of(*bytes);
        manifest.Set(name, hash, archive.dependencies);
        out << name << ": " << archive.entries.size()
            << (archive.entries.size() == 1 ? " asset, " : " assets, ") << bytes->size() << " bytes, "
            << hash.ToString() << "\n";
    }
    // Written after all archives, because it needs the hash of each. A failure in the loop above
    // returns first, so this run writes no manifest for a set it could not finish.
    engine::ArchiveWriter writer;
    writer.Add(std::string(engine::AssetBundleManifest::EntryName), manifest.ToJson());
    std::optional<std::string> bytes = writer.Finish(error);
    if (!bytes || !writeFile(target / version, *bytes, error)) {
        err << "velorath bundle: the manifest: " << error << "\n";
        return 1;
    }
    out << "manifest " << (target / version).string() << ": " << tree->Archives().size()
        << (tree->Archives().size() == 1 ? " archive\n" : " archives\n");
    // Errors have returned long before this point, so the summary can only concern warnings;
    // without any, nothing goes to `err`.
    if (report.warnings > 0)
        report.summary();
    return 0;
}
