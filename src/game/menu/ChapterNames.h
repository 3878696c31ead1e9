#pragma once
// The names and descriptions of the chapters, as content: the asset "ChapterNames" of the
// "chapternames" archive. Chapter selection reads a chapter's title and blurb from it; it knows nothing
// of progress or of where the table came from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ChapterName {
    int bookID = 0;
    int chapterID = 0;
    std::string Name;
    std::string Description;
};

class ChapterNames {
public:
    static constexpr const char* BundleName = "chapternames";
    static constexpr const char* AssetName = "ChapterNames";

    std::vector<ChapterName> Names;

    // The Name or Description of the first record with both IDs; empty when there is none.
    std::string getName(int bookID, int chapterID) const;
    std::string getDescription(int bookID, int chapterID) const;

    // {"Names": [{"bookID": 1, "chapterID": 1, "Name": "...", "Description": "..."}, ...]}. Nothing, with
    // `error` naming the field, for text that is not such a table; unknown fields are ignored.
    static std::optional<ChapterNames> FromJson(std::string_view text, std::string& error);

private:
    const ChapterName* find(int bookID, int chapterID) const;
};
