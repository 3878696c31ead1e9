/*
 * Turns catalogue JSON into banners, categories and books, answers lookups on them and builds the
 * catalogue reply. Load reads a file into memory and hands the text to Parse, which walks the
 * parsed tree with one Reader per JSON object. The Readers of a parse share one error string by
 * reference: while it is empty the parse is good, and once it is set the loops stop and the
 * half-built catalogue is thrown away. FindBook is the common step under the price and key
 * lookups.
 */
#include "devserver/Catalogue.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace devserver {

namespace {

using nlohmann::json;

// Reads the fields of one catalogue entry; the first fault wins and names its path.
class Reader {
public:
    // A value that is not an object is reported here at once, so the getters can be called
    // afterwards without a check and just return defaults. `object` and `error` are held by
    // reference and must outlive the Reader.
    Reader(const json& object, std::string path, std::string& error)
        : object(object), path(std::move(path)), error(error) {
        if (!object.is_object())
            fail("", "is not an object");
    }

    // Speaks for the whole parse rather than this object alone, because the error string is
    // shared.
    bool Ok() const { return error.empty(); }

    // Returns 0 on a fault, so only the error string tells a failed read from a real 0.
    std::int32_t Int(const char* key, std::int32_t lowest = 0) {
        const json* value = find(key, true);
        if (!value)
            return 0;
        if (!value->is_number_integer()) {
            fail(key, "is not an integer");
            return 0;
        }
        // A JSON integer can fill 64 unsigned bits, and converting such a value to int64 can make
        // it negative: 18446744073709551615 would become -1. Testing the unsigned value first
        // keeps it away from the signed range check.
        bool tooLarge = value->is_number_unsigned() &&
                        value->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max();
        auto number = tooLarge ? 0 : value->get<std::int64_t>();
        if (tooLarge || number < lowest || number > std::numeric_limits<std::int32_t>::max()) {
            fail(key, "is out of range");
            return 0;
        }
        return static_cast<std::int32_t>(number);
    }

    std::string String(const char* key) {
        const json* value = find(key, true);
        if (!value)
            return {};
        if (!value->is_string()) {
            fail(key, "is not a string");
            return {};
        }
        return value->get<std::string>();
    }

    // Flags may be left out; they are then false.
    bool Flag(const char* key) {
        const json* value = find(key, false);
        if (!value)
            return false;
        if (!value->is_boolean()) {
            fail(key, "is not true or false");
            return false;
        }
        return value->get<bool>();
    }

    // The result points into the parsed tree and is valid only while that tree lives. Null means
    // that a fault has been recorded.
    const json* Array(const char* key) {
        const json* value = find(key, true);
        if (value && !value->is_array()) {
            fail(key, "is not an array");
            return nullptr;
        }
        return value;
    }

    // Absence is no fault here, and the type is left for the caller to check. A JSON null counts
    // as present.
    const json* Optional(const char* key) { return find(key, false); }

    std::string Path(const std::string& below) const { return path.empty() ? below : path + "." + below; }

    // With path "banner_list[1]" and key "book_id" the message starts with
    // "banner_list[1].book_id". An empty key blames the object itself, which at the root is called
    // "the catalogue".
    void fail(const std::string& key, const std::string& what) {
        if (error.empty())
            error =
                (key.empty() ? (path.empty() ? std::string("the catalogue") : path) : Path(key)) + " " + what;
    }

private:
    const json* find(const char* key, bool required) {
        // The constructor has already recorded this fault, so null is enough.
        if (!object.is_object())
            return nullptr;
        auto it = object.find(key);
        if (it == object.end()) {
            if (required)
                fail(key, "is missing");
            return nullptr;
        }
        return &*it;
    }

    const json& object;
    std::string path;
    std::string& error;
};

// Accepts one spelling per chapter: "2" gives 2, while "02", "+2", "2a", an empty text and numbers
// beyond 32 bits give nothing. Were leading zeros allowed, "2" and "02" would both fill chapter 2
// and one would overwrite the other.
std::optional<std::int32_t> ChapterNumber(const std::string& text) {
    std::int32_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || number < 1 || text[0] == '0')
        return std::nullopt;
    return number;
}

// An optional object of a book keyed by chapter number ("2"), each of its values read by `readValue`.
template <typename ReadValue>
void ReadPerChapter(Reader& book, const char* field, std::string& error, ReadValue readValue) {
    const json* object = book.Optional(field);
    if (!object)
        return;
    if (!object->is_object()) {
        book.fail(field, "is not an object");
        return;
    }
    Reader values(*object, book.Path(field), error);
    // Keys come in text order, "10" before "2", so with several bad entries the one reported is
    // the first in that order.
    for (const auto& [key, value] : object->items()) {
        auto chapter = ChapterNumber(key);
        if (!chapter) {
            values.fail(key, "is not a chapter number");
            return;
        }
        // The key text goes along with the number because the Reader looks values up and names
        // faults by text.
        readValue(values, key, *chapter);
        if (!values.Ok())
            return;
    }
}

// Reads on after a fault: the getters keep the first message, and Parse discards the incomplete
// book.
CatalogueBook ReadBook(const json& value, const std::string& path, std::string& error) {
    Reader reader(value, path, error);
    CatalogueBook book;
    book.bookId = reader.Int("book_id");
    book.categoryId = reader.Int("category_id");
    book.releasedChapter = reader.Int("released_chapter");
    book.totalChapter = reader.Int("total_chapter");
    book.bookName = reader.String("book_name");
    book.bookImage = reader.String("book_image");
    book.isNew = reader.Flag("is_new");
    book.isRelease = reader.Flag("is_release");
    book.newUpdate = reader.Flag("new_update");
    ReadPerChapter(reader, "chapter_prices", error,
                   [&](Reader& values, const std::string& key, std::int32_t c) {
                       book.chapterPrices[c] = values.Int(key.c_str());
                   });
    ReadPerChapter(reader, "chapter_required_keys", error,
                   [&](Reader& values, const std::string& key, std::int32_t c) {
                       std::string storyKey = values.String(key.c_str());
                       // RequiredKey returns an empty string for a chapter that is not hidden, so
                       // an empty key in the file could not be told apart from that.
                       if (values.Ok() && storyKey.empty())
                           values.fail(key, "is empty");
                       book.requiredKeys[c] = std::move(storyKey);
                   });
    return book;
}

}  // namespace

std::optional<Catalogue> Catalogue::Parse(std::string_view text, std::string& error) {
    // An empty `error` is the mark of success below; text left from an earlier call would stop the
    // loops and fail a good catalogue.
    error.clear();
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "the catalogue is not JSON";
        return std::nullopt;
    }
    Catalogue catalogue;
    Reader reader(root, "", error);
    if (const json* banners = reader.Array("banner_list")) {
        for (std::size_t i = 0; i < banners->size() && error.empty(); ++i) {
            Reader banner((*banners)[i], "banner_list[" + std::to_string(i) + "]", error);
            CatalogueBanner entry;
            entry.bannerId = banner.Int("banner_id");
            entry.bookId = banner.Int("book_id");
            entry.bannerImage = banner.String("banner_image");
            catalogue.banners.push_back(std::move(entry));
        }
    }
    if (const json* categories = reader.Array("category_list")) {
        for (std::size_t i = 0; i < categories->size() && error.empty(); ++i) {
            std::string path = "category_list[" + std::to_string(i) + "]";
            Reader category((*categories)[i], path, error);
            CatalogueCategory entry;
            entry.categoryId = category.Int("category_id");
            entry.categoryName = category.String("category_name");
            if (const json* books = category.Array("book_list"))
                for (std::size_t k = 0; k < books->size() && error.empty(); ++k)
                    entry.books.push_back(
                        ReadBook((*books)[k], path + ".book_list[" + std::to_string(k) + "]", error));
            catalogue.categories.push_back(std::move(entry));
        }
    }
    // Catches faults from every level, including one in the last entry, after which no loop
    // condition is tested with effect.
    if (!error.empty())
        return std::nullopt;
    return catalogue;
}

std::optional<Catalogue> Catalogue::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto catalogue = Parse(text.str(), error);
    // Parse has cleared and refilled `error`, so the file name is put in front of the parse
    // message alone.
    if (!catalogue)
        error = path + ": " + error;
    return catalogue;
}

// The pointer leads into this catalogue's own vectors and must not outlive it; null means that no
// category lists the book.
const CatalogueBook* Catalogue::FindBook(std::int32_t bookId) const {
    for (const auto& category : categories)
        for (const auto& book : category.books)
            if (book.bookId == bookId)
                return &book;
    return nullptr;
}

std::int32_t Catalogue::ChapterPrice(std::int32_t bookId, std::int32_t chapterId) const {
    const CatalogueBook* book = FindBook(bookId);
    if (!book)
        return 0;
    // Looked up with find, since operator[] would insert and cannot be used on a const map. A
    // stored price of 0 reads the same as no price.
    auto it = book->chapterPrices.find(chapterId);
    return it == book->chapterPrices.end() ? 0 : it->second;
}

std::string Catalogue::RequiredKey(std::int32_t bookId, std::int32_t chapterId) const {
    const CatalogueBook* book = FindBook(bookId);
    if (!book)
        return {};
    auto it = book->requiredKeys.find(chapterId);
    return it == book->requiredKeys.end() ? std::string() : it->second;
}

// The ordered JSON type keeps fields in the order written here. Chapter prices and required keys
// are not part of the reply.
nlohmann::ordered_json Catalogue::Reply(
    const std::function<std::int32_t(const CatalogueBook&)>& reachableChapter) const {
    nlohmann::ordered_json reply;
    // Set to an array explicitly, so that a catalogue without banners gives [] and not null.
    reply["banner_list"] = nlohmann::ordered_json::array();
    for (const auto& banner : banners)
        reply["banner_list"].push_back({{"banner_id", banner.bannerId},
                                        {"book_id", banner.bookId},
                                        {"banner_image", banner.bannerImage}});
    reply["category_list"] = nlohmann::ordered_json::array();
    for (const auto& category : categories) {
        nlohmann::ordered_json books = nlohmann::ordered_json::array();
        // `reachableChapter` must hold a callable, and it runs once per listing: a book in two
        // categories is asked for twice.
        for (const auto& book : category.books)
            books.push_back({{"book_id", book.bookId},
                             {"category_id", book.categoryId},
                             {"chapter_id", reachableChapter(book)},
                             {"released_chapter", book.releasedChapter},
                             {"total_chapter", book.totalChapter},
                             {"book_name", book.bookName},
                             {"book_image", book.bookImage},
                             {"is_new", book.isNew},
                             {"is_release", book.isRelease},
                             {"new_update", book.newUpdate}});
        reply["category_list"].push_back({{"category_id", category.categoryId},
                                          {"category_name", category.categoryName},
                                          {"book_list", std::move(books)}});
    }
    return reply;
}

}  // namespace devserver
