#pragma once
// The catalogue as the server last sent it: banners, and categories in display order with their books,
// which tell how many chapters are released and how far the player may read. It holds nothing until
// the catalogue reply arrives; it does not fetch that reply itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/account/Forward.h"
#include "game/core/Singleton.h"

struct Banner {
    std::int32_t banner_id = 0;
    std::int32_t book_id = 0;  // the book the banner opens
    std::string banner_image;

    bool ApplyJson(const nlohmann::json& reply);
};

class Book {
public:
    std::int32_t book_id = 0;
    std::int32_t category_id = 0;
    std::int32_t released_chapter = 0;  // the highest released chapter
    std::int32_t total_chapter = 0;
    std::string book_name;
    std::string book_image;
    bool is_new = false;
    bool is_release = false;
    bool new_update = false;

    // The highest chapter the player may play in this book (the reply's chapter_id).
    std::int32_t bookChapterProgress() const { return chapter_id; }

    // Overwrites the fields whose keys are present, each it can read; false for a reply that is no object.
    bool ApplyJson(const nlohmann::json& reply);

private:
    template <class R>
    friend struct recordjson::Fields;
    std::int32_t chapter_id = 0;
};

struct Category {
    std::int32_t category_id = 0;
    std::string category_name;
    std::vector<Book> book_list;

    bool ApplyJson(const nlohmann::json& reply);
};

class BookList : public Singleton<BookList> {
public:
    // Absent until a catalogue reply names them.
    std::optional<std::vector<Banner>> banner_list;
    std::optional<std::vector<Category>> category_list;

    // The first book with that ID, walking the categories and each one's books in order; nullptr when
    // there is none or no catalogue yet. The pointer lasts until the next catalogue reply.
    const Book* TryFindBook(std::int32_t bookID) const;

    // Overwrites the lists the reply names, whole, each it can read; false for a reply that is no object.
    bool ApplyJson(const nlohmann::json& reply);
};
