#pragma once
// The one rule for names that come from content (asset names in scripts, entry names in archives,
// archive names in manifests): relative names of plain parts joined by '/', which can never climb out
// of or name a place outside whatever holds them. Nothing here touches the file system.

#include <string_view>

namespace engine {

// Non-empty, at most 1024 bytes, no backslash or control character, no leading '/', and no part that
// is empty, "." or "..".
bool IsSafeAssetName(std::string_view name);

}  // namespace engine
