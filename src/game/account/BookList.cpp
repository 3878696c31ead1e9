/*
 * Reads catalogue replies and looks books up in the result. Banner, Book and Category use the
 * shared record reader, while BookList names its two lists itself.
 */
#include "game/account/BookList.h"

#include "engine/Log.h"
#include "game/account/RecordJson.h"

bool Banner::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyRecordReply("Banner", reply, *this);
}

bool Book::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyRecordReply("Book", reply, *this);
}

bool Category::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyRecordReply("Category", reply, *this);
}

// The scan is linear, and the result points into category_list's own storage, so changing that
// list can invalidate it.
const Book* BookList::TryFindBook(std::int32_t bookID) const {
    if (!category_list)
        return nullptr;
    for (const Category& category : *category_list)
        for (const Book& book : category.book_list)
            if (book.book_id == bookID)
                return &book;
    return nullptr;
}

bool BookList::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyReply("BookList", reply, [this](auto&& f) {
        f("banner_list", banner_list);
        f("category_list", category_list);
    });
}
