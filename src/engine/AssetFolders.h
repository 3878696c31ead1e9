#pragma once
// Where content files are found by asset name: pictures (NAME.png) and sounds (NAME.ogg or NAME.wav)
// under the folders a run is given. A name that has no file is reported once, as a warning, and the
// caller goes on with nothing. With no folders set (tests, scenes built in code) every name is taken
// as it is and nothing is checked.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetFolders {
public:
    static void SetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& Roots();

    // The path of the first NAME+extension that exists under a root. Names that could leave the
    // folders (absolute, or with a ".." part) are never found.
    static std::optional<std::string> Find(std::string_view name,
                                           std::initializer_list<std::string_view> extensions);
    static std::optional<std::string> FindPicture(std::string_view name) { return Find(name, {".png"}); }
    static std::optional<std::string> FindSound(std::string_view name) {
        return Find(name, {".ogg", ".wav"});
    }

    // Whether the asset can be used; a missing one is warned about once per name.
    static bool CheckPicture(std::string_view name);
    static bool CheckSound(std::string_view name);
};

}  // namespace engine
