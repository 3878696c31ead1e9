/*
 * Feeds JSON replies to the book list and checks lookup by id, field conversion and what a later
 * reply replaces. ApplyJson fills the banner and category lists, and TryFindBook then searches the
 * categories, giving null for an unknown id. A log capture lets one test check the warning for a
 * badly typed field.
 */
#include "game/account/BookList.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;
using nlohmann::json;

namespace {

// Book 2 sits in both categories under different names to show which copy a lookup returns. Book 4
// has no chapter_id and gives new_update as a string, to exercise defaults and conversion.
const json kCatalogue = json::parse(R"({
    "banner_list": [{"banner_id": 1, "book_id": 2, "banner_image": "b1"}],
    "category_list": [
        {"category_id": 10, "category_name": "Romance", "book_list": [
            {"book_id": 1, "category_id": 10, "chapter_id": 3, "released_chapter": 5, "book_name": "First"},
            {"book_id": 2, "category_id": 10, "chapter_id": 1, "book_name": "Twice, first"}
        ]},
        {"category_id": 11, "category_name": "Mystery", "book_list": [
            {"book_id": 2, "category_id": 11, "book_name": "Twice, second"},
            {"book_id": 4, "category_id": 11, "is_new": true, "new_update": "1"}
        ]}
    ]
})");

class BookListTest : public ::testing::Test {
protected:
    LogCapture log;
    Harness h;
    BookList* books = BookList::Instance();
};

TEST_F(BookListTest, FindsNothingBeforeTheCatalogue) {
    EXPECT_FALSE(books->category_list.has_value());
    EXPECT_EQ(books->TryFindBook(1), nullptr);
}

TEST_F(BookListTest, FindsTheFirstBookInCategoryThenListOrder) {
    ASSERT_TRUE(books->ApplyJson(kCatalogue));
    const Book* twice = books->TryFindBook(2);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->book_name, "Twice, first");
    EXPECT_EQ(twice->category_id, 10);

    const Book* first = books->TryFindBook(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bookChapterProgress(), 3);
    EXPECT_EQ(first->released_chapter, 5);

    const Book* fourth = books->TryFindBook(4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(fourth->is_new);
    EXPECT_TRUE(fourth->new_update);
    EXPECT_EQ(fourth->bookChapterProgress(), 0);
    // The catalogue has 3 only as a chapter_id, so no book matches.
    EXPECT_EQ(books->TryFindBook(3), nullptr);
    EXPECT_EQ(books->banner_list->at(0).banner_image, "b1");
}

TEST_F(BookListTest, AReplyReplacesTheListsItNamesReadingEachFieldItCan) {
    ASSERT_TRUE(books->ApplyJson(kCatalogue));
    ASSERT_TRUE(books->ApplyJson(json::parse(R"({"category_list": [{"book_list": [{"book_id": 9}]}]})")));
    EXPECT_EQ(books->TryFindBook(1), nullptr);
    EXPECT_NE(books->TryFindBook(9), nullptr);
    EXPECT_EQ(books->banner_list->size(), 1u) << "banners were not named, so they stay";

    // An empty list still counts as named, so the banners are cleared. In book 6 the text "x" is
    // no number, so released_chapter stays at 0, yet the string "true" is accepted for is_new.
    ASSERT_TRUE(books->ApplyJson(json::parse(
        R"({"banner_list": [], "category_list": [{"book_list": [{"book_id": 5}, {"book_id": 6, "released_chapter": "x", "is_new": "true"}]}]})")));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[BookList] Reply field 'category_list[0].book_list[1].released_chapter' "
                             "has the wrong type; it keeps its value"));
    EXPECT_EQ(books->TryFindBook(9), nullptr);
    ASSERT_NE(books->TryFindBook(6), nullptr);
    EXPECT_EQ(books->TryFindBook(6)->released_chapter, 0);
    EXPECT_TRUE(books->TryFindBook(6)->is_new);
    EXPECT_TRUE(books->banner_list->empty());

    // This is a JSON string value, not an object: the reply is refused and the previous lists
    // stay, so book 5 is still found.
    EXPECT_FALSE(books->ApplyJson(json("catalogue")));
    EXPECT_NE(books->TryFindBook(5), nullptr);
}

}  // namespace
