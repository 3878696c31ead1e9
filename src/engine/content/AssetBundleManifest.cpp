/*
 * Converts between the JSON form of a manifest and a map from archive name to hash and
 * dependencies. FromArchive finds the manifest entry and passes its bytes to FromJson, which
 * checks each field and fills the map through Set; ToJson writes the same shape back. Reading is
 * all or nothing: the first bad field gives up the whole manifest and names its place in the
 * error. Lookups of an unknown name give an empty value, not an error.
 */
#include "engine/content/AssetBundleManifest.h"

#include <nlohmann/json.hpp>

#include "engine/content/AssetName.h"
#include "engine/content/ContentArchive.h"
#include "engine/stage/ContentJson.h"

namespace engine {

namespace {

constexpr std::size_t kMaxBundles = 65536;

}  // namespace

std::optional<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text, std::string& error) {
    std::optional<nlohmann::json> parsed = ParseContentJson(text, error);
    if (!parsed)
        return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<AssetBundleManifest> {
        error = why;
        return std::nullopt;
    };
    // The order matters: indexing by key throws on a value that is not an object, and would insert
    // a missing key.
    if (!parsed->is_object() || !parsed->contains("bundles") || !(*parsed)["bundles"].is_object())
        return fail("\"bundles\" must be an object");
    const nlohmann::json& bundles = (*parsed)["bundles"];
    if (bundles.size() > kMaxBundles)
        return fail("more than " + std::to_string(kMaxBundles) + " archives");
    AssetBundleManifest manifest;
    for (auto& [name, entry] : bundles.items()) {
        // Leads each error with the place, such as "bundles.music.hash" for a bad hash of the
        // archive "music".
        const std::string where = "bundles." + name;
        if (!IsSafeAssetName(name))
            return fail(where + ": not an archive name");
        if (!entry.is_object())
            return fail(where + ": must be an object");
        auto hashField = entry.find("hash");
        // The type is tested before the value is taken, as get throws on anything but a string.
        if (hashField == entry.end() || !hashField->is_string())
            return fail(where + ".hash: must be 32 hex digits");
        std::optional<Hash128> hash = Hash128::Parse(hashField->get<std::string>());
        if (!hash)
            return fail(where + ".hash: must be 32 hex digits");
        std::vector<std::string> dependencies;
        // The field may be left out, which means no dependencies.
        if (auto deps = entry.find("dependencies"); deps != entry.end()) {
            // The list may not be longer than the number of archives in the manifest, which bounds
            // the work for each entry.
            if (!deps->is_array() || deps->size() > bundles.size())
                return fail(where + ".dependencies: must be a list of archive names");
            for (auto& dependency : *deps) {
                // Besides a bad name, an archive that lists itself is refused.
                if (!dependency.is_string() || !IsSafeAssetName(dependency.get<std::string>()) ||
                    dependency.get<std::string>() == name)
                    return fail(where + ".dependencies: must be a list of archive names");
                dependencies.push_back(dependency.get<std::string>());
            }
        }
        manifest.Set(name, *hash, std::move(dependencies));
    }
    return manifest;
}

std::optional<AssetBundleManifest> AssetBundleManifest::FromArchive(ContentArchive& archive,
                                                                    std::string& error) {
    // Asked first so that a missing manifest and an unreadable one give different errors.
    if (!archive.Contains(EntryName)) {
        error = "no asset \"AssetBundleManifest\"";
        return std::nullopt;
    }
    ContentAssetRef asset = archive.LoadAsset(EntryName);
    if (!asset) {
        error = "the asset \"AssetBundleManifest\" does not read";
        return std::nullopt;
    }
    return FromJson(asset->bytes, error);
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::json bundlesJson = nlohmann::json::object();
    // An archive without dependencies gets an empty list, which FromJson reads back as the same
    // value.
    for (auto& [name, entry] : bundles)
        bundlesJson[name] = {{"hash", entry.hash.ToString()}, {"dependencies", entry.dependencies}};
    return nlohmann::json{{"bundles", bundlesJson}}.dump(2) + "\n";
}

void AssetBundleManifest::Set(std::string bundleName, Hash128 hash,
                              std::vector<std::string> allDependencies) {
    bundles.insert_or_assign(std::move(bundleName), Entry{hash, std::move(allDependencies)});
}

bool AssetBundleManifest::Contains(std::string_view bundleName) const {
    return bundles.find(bundleName) != bundles.end();
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (auto& [name, entry] : bundles)
        names.push_back(name);
    return names;
}

const std::vector<std::string>& AssetBundleManifest::GetAllDependencies(std::string_view bundleName) const {
    // Static, so the returned reference outlives the call; the list of a known archive lives in
    // the manifest and is valid only as long as it.
    static const std::vector<std::string> kNone;
    auto it = bundles.find(bundleName);
    return it == bundles.end() ? kNone : it->second.dependencies;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundleName) const {
    auto it = bundles.find(bundleName);
    return it == bundles.end() ? Hash128{} : it->second.hash;
}

}  // namespace engine
