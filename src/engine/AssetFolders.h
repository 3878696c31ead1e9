#pragma once
// Where content is found by asset name: pictures (NAME.png), sounds (NAME.ogg or NAME.wav), figures
// and clips under the folders a run is given, then in the content archives it loaded (the chapter's
// archive first, then those it depends on), then in folders of the game's own art. A name that nothing holds
// is reported once, as a warning, and the caller goes on with nothing. With no folders and no archives set
// (tests, scenes built in code) every name is taken as it is and nothing is checked.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentArchive.h"

namespace engine {

class AssetFolders {
public:
    static void SetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& Roots();
    // Archives searched after the folders, in this order. Unloaded ones hold nothing.
    static void SetArchives(std::vector<std::shared_ptr<ContentArchive>> archives);
    static const std::vector<std::shared_ptr<ContentArchive>>& Archives();
    // Folders searched after the archives: the game's own art, which a chapter's archives may override.
    static void SetLaterRoots(std::vector<std::string> roots);

    // The path of the first NAME+extension that exists under a root. Names that could leave the
    // folders (absolute, or with a ".." part) are never found.
    static std::optional<std::string> Find(std::string_view name,
                                           std::initializer_list<std::string_view> extensions);
    static std::optional<std::string> FindPicture(std::string_view name) { return Find(name, {".png"}); }
    static std::optional<std::string> FindSound(std::string_view name) {
        return Find(name, {".ogg", ".wav"});
    }

    // Whether a folder or an archive holds NAME+extension.
    static bool Has(std::string_view name, std::initializer_list<std::string_view> extensions);
    // The bytes of the first NAME+extension a folder or an archive holds; nullptr when none does or it
    // does not read (which logs one warning).
    static ContentAssetRef Load(std::string_view name, std::initializer_list<std::string_view> extensions);
    static ContentAssetRef LoadPicture(std::string_view name) { return Load(name, {".png"}); }
    static ContentAssetRef LoadSound(std::string_view name) { return Load(name, {".ogg", ".wav"}); }

    // The game's own content folder: "content" beside the program (the build links it there), else
    // "share/velorath/content" under the prefix it is installed in; "" when there is neither.
    static std::string GameContentFolder();
    // Where names are looked up, for messages: "chapter, content, archive 'book/bk0_ch1'".
    static std::string Where();

    // Whether the asset can be used; a missing one is warned about once per name.
    static bool CheckPicture(std::string_view name);
    static bool CheckSound(std::string_view name);

private:
    static std::optional<std::string> findIn(const std::vector<std::string>& roots, std::string_view name,
                                             std::initializer_list<std::string_view> extensions);
};

}  // namespace engine
