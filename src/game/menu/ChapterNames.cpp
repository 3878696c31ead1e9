/*
 * Reads the chapter table from JSON and answers lookups by scanning it in order, so of two records
 * with the same IDs the earlier one counts.
 */
#include "game/menu/ChapterNames.h"

#include "game/affinity/DictionaryJson.h"

const ChapterName* ChapterNames::find(int bookID, int chapterID) const {
    for (const ChapterName& name : Names)
        if (name.bookID == bookID && name.chapterID == chapterID)
            return &name;
    return nullptr;
}

// An empty result can mean a missing record or a record with an empty name.
std::string ChapterNames::getName(int bookID, int chapterID) const {
    const ChapterName* name = find(bookID, chapterID);
    return name ? name->Name : std::string();
}

std::string ChapterNames::getDescription(int bookID, int chapterID) const {
    const ChapterName* name = find(bookID, chapterID);
    return name ? name->Description : std::string();
}

std::optional<ChapterNames> ChapterNames::FromJson(std::string_view text, std::string& error) {
    affinityjson::Reader reader{error};
    std::optional<nlohmann::json> json = reader.parseTable(text);
    if (!json)
        return std::nullopt;
    ChapterNames table;
    const bool read =
        reader.readList(*json, "Names", [&](const nlohmann::json& record, const std::string& path) {
            // The entry is added before its fields are read, and the first field that fails ends
            // the record. A half-filled entry never gets out, because a failed read drops the
            // whole table.
            ChapterName& entry = table.Names.emplace_back();
            return reader.readInt(record, "bookID", path, entry.bookID) &&
                   reader.readInt(record, "chapterID", path, entry.chapterID) &&
                   reader.readString(record, "Name", path, entry.Name) &&
                   reader.readString(record, "Description", path, entry.Description);
        });
    if (!read)
        return std::nullopt;
    return table;
}
