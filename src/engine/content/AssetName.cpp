/*
 * Checks a name in two passes, first its bytes and then its parts between slashes.
 */
#include "engine/content/AssetName.h"

namespace engine {

bool IsSafeAssetName(std::string_view name) {
    constexpr std::size_t kMaxLength = 1024;
    if (name.empty() || name.size() > kMaxLength)
        return false;
    // Unsigned, so UTF-8 bytes from 0x80 up are not taken for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\')
            return false;
    std::size_t start = 0;
    // "a//b" fails at its empty second part, "a/" at its last.
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

}  // namespace engine
