#pragma once
// Applies the server's JSON objects to the player-state records field by field: a field whose key is
// present is overwritten, a field whose key is absent keeps its value, unknown keys are ignored. The
// whole object is checked before anything is written, so an object of the wrong shape changes nothing.
// It does not parse text or unwrap arrays; callers hand it parsed values.
//
// Values each field type accepts (anything else makes the whole object wrong):
// - int32: a JSON integer in range, or a string of plain decimal digits with an optional leading '-'
//   ("12", "-3") in range, because PHP servers often send counters as strings. No floats (3.0), no
//   blanks, no '+', no exponent, no hex.
// - bool: true or false, or 0 and 1 as a number or a string, which is how database flags come out.
// - string: a JSON string; null reads as the empty string (a server sends null for a link it never had).
// - list of records: an array whose every element is an object of the record's shape; the list is
//   replaced whole. Elements start from the record's initial values. null gives an empty list that is
//   present: "absent" is kept for "no reply has said anything yet", and a reply that names the list with
//   null says that there is nothing in it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/account/ActionData.h"
#include "game/account/BookList.h"
#include "game/account/ChapterStatus.h"
#include "game/account/KeyValuePair.h"

namespace recordjson {

using nlohmann::json;

std::optional<std::int32_t> ReadInt32(const json& value);
std::optional<bool> ReadBool(const json& value);

// On a false result, `fault` is the path below the value that is wrong ("" for the value itself).
bool Accepts(const json& value, const std::int32_t&, std::string& fault);
bool Accepts(const json& value, const bool&, std::string& fault);
bool Accepts(const json& value, const std::string&, std::string& fault);
void Assign(const json& value, std::int32_t& field);
void Assign(const json& value, bool& field);
void Assign(const json& value, std::string& field);

// "not a JSON object", or "<path> has the wrong type", for the log line of a rejected reply.
std::string DescribeFault(const std::string& fault);

// The fields of each record in declaration order, as (JSON key, field) pairs.
template <class R>
struct Fields;

template <>
struct Fields<ChapterStatus> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("id", r.id);
        f("user_id", r.user_id);
        f("book_id", r.book_id);
        f("chapter_id", r.chapter_id);
        f("chapter_index", r.chapter_index);
        f("complete_count", r.complete_count);
        f("reset_count", r.reset_count);
        f("is_completed_chapter", r.is_completed_chapter);
        f("game_name", r.game_name);
        f("create_date", r.create_date);
        f("update_date", r.update_date);
        f("requiredKey", r.requiredKey);
    }
};

template <>
struct Fields<KeyValuePair> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("dependency_key", r.dependency_key);
        f("dependency_value", r.dependency_value);
    }
};

template <>
struct Fields<ActionData> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("id", r.id);
        f("user_id", r.user_id);
        f("action_type", r.action_type);
        f("action_content", r.action_content);
        f("book_id", r.book_id);
        f("chapter_id", r.chapter_id);
        f("create_date", r.create_date);
        f("price", r.price);
    }
};

template <>
struct Fields<Banner> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("banner_id", r.banner_id);
        f("book_id", r.book_id);
        f("banner_image", r.banner_image);
    }
};

template <>
struct Fields<Book> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("book_id", r.book_id);
        f("category_id", r.category_id);
        f("chapter_id", r.chapter_id);
        f("released_chapter", r.released_chapter);
        f("total_chapter", r.total_chapter);
        f("book_name", r.book_name);
        f("book_image", r.book_image);
        f("is_new", r.is_new);
        f("is_release", r.is_release);
        f("new_update", r.new_update);
    }
};

template <>
struct Fields<Category> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("category_id", r.category_id);
        f("category_name", r.category_name);
        f("book_list", r.book_list);
    }
};

template <class R>
bool Accepts(const json& value, const std::vector<R>&, std::string& fault);
template <class R>
bool Accepts(const json& value, const std::vector<std::shared_ptr<R>>&, std::string& fault);
template <class R>
bool Accepts(const json& value, const std::optional<R>&, std::string& fault);
template <class R>
void Assign(const json& value, std::vector<R>& field);
template <class R>
void Assign(const json& value, std::vector<std::shared_ptr<R>>& field);
template <class R>
void Assign(const json& value, std::optional<R>& field);

// Checks an object against the fields that `visit` walks; `visit(f)` calls f(key, field) for each one.
template <class Visit>
bool CheckObject(const json& object, Visit&& visit, std::string& fault) {
    fault.clear();
    if (!object.is_object())
        return false;
    bool ok = true;
    visit([&](const char* key, auto& field) {
        if (!ok)
            return;
        auto it = object.find(key);
        if (it != object.end() && !Accepts(*it, field, fault)) {
            ok = false;
            fault = key + fault;
        }
    });
    return ok;
}

// Writes the present keys; only for an object that CheckObject accepted.
template <class Visit>
void AssignObject(const json& object, Visit&& visit) {
    visit([&](const char* key, auto& field) {
        auto it = object.find(key);
        if (it != object.end())
            Assign(*it, field);
    });
}

// Checks, then writes; returns false and writes nothing when the object has the wrong shape.
template <class Visit>
bool ApplyObject(const json& object, Visit&& visit, std::string& fault) {
    if (!CheckObject(object, visit, fault))
        return false;
    AssignObject(object, visit);
    return true;
}

template <class R>
bool ApplyRecord(const json& object, R& record) {
    std::string fault;
    return ApplyObject(
        object, [&](auto&& f) { Fields<R>::Visit(record, f); }, fault);
}

template <class R>
bool acceptsRecordList(const json& value, std::string& fault) {
    if (value.is_null())
        return true;
    if (!value.is_array()) {
        fault.clear();
        return false;
    }
    R probe{};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!CheckObject(
                value[i], [&](auto&& f) { Fields<R>::Visit(probe, f); }, fault)) {
            fault = "[" + std::to_string(i) + "]" + (fault.empty() ? "" : "." + fault);
            return false;
        }
    }
    return true;
}

template <class R>
bool Accepts(const json& value, const std::vector<R>&, std::string& fault) {
    return acceptsRecordList<R>(value, fault);
}

template <class R>
bool Accepts(const json& value, const std::vector<std::shared_ptr<R>>&, std::string& fault) {
    return acceptsRecordList<R>(value, fault);
}

template <class R>
bool Accepts(const json& value, const std::optional<R>&, std::string& fault) {
    return Accepts(value, R{}, fault);
}

template <class R>
void Assign(const json& value, std::vector<R>& field) {
    field.clear();
    if (value.is_null())
        return;
    field.reserve(value.size());
    for (const json& element : value) {
        R& record = field.emplace_back();
        AssignObject(element, [&](auto&& f) { Fields<R>::Visit(record, f); });
    }
}

template <class R>
void Assign(const json& value, std::vector<std::shared_ptr<R>>& field) {
    field.clear();
    if (value.is_null())
        return;
    field.reserve(value.size());
    for (const json& element : value) {
        auto record = std::make_shared<R>();
        AssignObject(element, [&](auto&& f) { Fields<R>::Visit(*record, f); });
        field.push_back(std::move(record));
    }
}

template <class R>
void Assign(const json& value, std::optional<R>& field) {
    if (!field)
        field.emplace();
    Assign(value, *field);
}

}  // namespace recordjson
