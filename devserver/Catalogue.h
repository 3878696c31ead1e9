#pragma once
// The book catalogue, read once from a JSON file shaped like the catalogue reply: "banner_list", and
// "category_list" with the books of each category, plus optional "chapter_prices" (chapter number ->
// heart price) and "chapter_required_keys" (chapter number -> the story key that unlocks a hidden
// chapter) objects per book. The file is checked whole when it loads; a book's reachable chapter is not
// part of the file but filled in per player when the reply is built.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

struct CatalogueBook {
    std::int32_t bookId = 0;
    std::int32_t categoryId = 0;
    std::int32_t releasedChapter = 0;
    std::int32_t totalChapter = 0;
    std::string bookName;
    std::string bookImage;
    bool isNew = false;
    bool isRelease = false;
    bool newUpdate = false;
    std::map<std::int32_t, std::int32_t> chapterPrices;
    std::map<std::int32_t, std::string> requiredKeys;  // hidden chapters and the keys that unlock them
};

struct CatalogueCategory {
    std::int32_t categoryId = 0;
    std::string categoryName;
    std::vector<CatalogueBook> books;
};

struct CatalogueBanner {
    std::int32_t bannerId = 0;
    std::int32_t bookId = 0;
    std::string bannerImage;
};

class Catalogue {
public:
    // An empty catalogue: no banners, no categories.
    Catalogue() = default;

    // On failure, `error` names the first entry that is wrong ("category_list[0].book_list[2].book_id").
    static std::optional<Catalogue> Parse(std::string_view text, std::string& error);
    static std::optional<Catalogue> Load(const std::string& path, std::string& error);

    // The first listing of the book, walking categories in order.
    const CatalogueBook* FindBook(std::int32_t bookId) const;
    // The heart price of a chapter; 0 when the book or the chapter has none.
    std::int32_t ChapterPrice(std::int32_t bookId, std::int32_t chapterId) const;
    // The story key a hidden chapter waits for; empty for a chapter that is not hidden.
    std::string RequiredKey(std::int32_t bookId, std::int32_t chapterId) const;
    // Calls `visit(book, chapter, key)` for every hidden chapter, in catalogue order.
    template <typename Visit>
    void ForEachHiddenChapter(Visit&& visit) const {
        for (const auto& category : categories)
            for (const auto& book : category.books)
                if (&book == FindBook(book.bookId))
                    for (const auto& [chapter, key] : book.requiredKeys)
                        visit(book.bookId, chapter, key);
    }

    // The catalogue reply, with each book's "chapter_id" given by `reachableChapter(book)`.
    nlohmann::ordered_json Reply(
        const std::function<std::int32_t(const CatalogueBook&)>& reachableChapter) const;

private:
    std::vector<CatalogueBanner> banners;
    std::vector<CatalogueCategory> categories;
};

}  // namespace devserver
