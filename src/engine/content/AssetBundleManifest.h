#pragma once
// The manifest of a set of content archives: for each archive name, every archive it depends on
// (directly or not) in load order, and its version hash. It travels as the asset "AssetBundleManifest"
// (the entry AssetBundleManifest.json) of an archive named after the content version. It reads and
// writes the manifest; it does not load archives.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Hash128.h"

namespace engine {

class ContentArchive;

class AssetBundleManifest {
public:
    static constexpr std::string_view AssetName = "AssetBundleManifest";
    static constexpr std::string_view EntryName = "AssetBundleManifest.json";

    // Every archive name and dependency must be a safe asset name and every hash 32 hex digits;
    // otherwise nothing, with `error` set.
    static std::optional<AssetBundleManifest> FromJson(std::string_view text, std::string& error);
    // The manifest asset of an opened manifest archive.
    static std::optional<AssetBundleManifest> FromArchive(ContentArchive& archive, std::string& error);
    // Archives in name order, so the same manifest always gives the same text.
    std::string ToJson() const;

    void Set(std::string bundleName, Hash128 hash, std::vector<std::string> allDependencies);

    bool Contains(std::string_view bundleName) const;
    std::vector<std::string> GetAllAssetBundles() const;
    // Empty for an archive the manifest does not know.
    const std::vector<std::string>& GetAllDependencies(std::string_view bundleName) const;
    // The all-zero hash for an archive the manifest does not know.
    Hash128 GetAssetBundleHash(std::string_view bundleName) const;

private:
    struct Entry {
        Hash128 hash;
        std::vector<std::string> dependencies;
    };
    std::map<std::string, Entry, std::less<>> bundles;
};

}  // namespace engine
