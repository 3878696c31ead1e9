/*
 * Builds the list of unlock rules from JSON text with the shared Reader, giving back either the
 * complete list or nothing.
 */
#include "game/affinity/UnlockableKeyDictionary.h"

#include "game/affinity/DictionaryJson.h"

std::optional<UnlockableKeyDictionary> UnlockableKeyDictionary::FromJson(std::string_view text,
                                                                         std::string& error) {
    affinityjson::Reader reader{error};
    std::optional<nlohmann::json> json = reader.parseTable(text);
    if (!json)
        return std::nullopt;
    UnlockableKeyDictionary dictionary;
    const bool read =
        reader.readList(*json, "unlockableKeys", [&](const nlohmann::json& record, const std::string& path) {
            // A missing AffinityAmount keeps 0, but a missing AffinityTarget is refused: for a
            // first record with just a key, error names unlockableKeys[0].AffinityTarget.
            UnlockableKey& entry = dictionary.unlockableKeys.emplace_back();
            return reader.readString(record, "key", path, entry.key) &&
                   reader.readSlot(record, path, entry.AffinityTarget) &&
                   reader.readInt(record, "AffinityAmount", path, entry.AffinityAmount);
        });
    if (!read)
        return std::nullopt;
    return dictionary;
}
