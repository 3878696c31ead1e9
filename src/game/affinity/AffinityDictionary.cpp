/*
 * Builds the dictionary of scoring scenes from JSON text by giving the shared Reader one callback
 * per record and then reading the total.
 */
#include "game/affinity/AffinityDictionary.h"

#include "game/affinity/DictionaryJson.h"

std::optional<AffinityDictionary> AffinityDictionary::FromJson(std::string_view text, std::string& error) {
    affinityjson::Reader reader{error};
    std::optional<nlohmann::json> json = reader.parseTable(text);
    if (!json)
        return std::nullopt;
    AffinityDictionary dictionary;
    // The && chain stops at the first bad field, so error keeps that field's message.
    const bool read =
        reader.readList(*json, "affinityKeys",
                        [&](const nlohmann::json& record, const std::string& path) {
                            // The entry is appended before it is read; on failure the whole
                            // dictionary is dropped with it. A missing AffinityTarget stays 0 and
                            // is refused by readSlot.
                            AffinityKey& entry = dictionary.affinityKeys.emplace_back();
                            return reader.readString(record, "key", path, entry.key) &&
                                   reader.readInt(record, "book", path, entry.book) &&
                                   reader.readInt(record, "chapter", path, entry.chapter) &&
                                   reader.readSlot(record, path, entry.AffinityTarget) &&
                                   reader.readInt(record, "AffinityAmount", path, entry.AffinityAmount);
                        }) &&
        reader.readInt(*json, "Total", "", dictionary.Total);
    if (!read)
        return std::nullopt;
    return dictionary;
}
