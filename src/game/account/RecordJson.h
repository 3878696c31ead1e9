#pragma once
// Applies the server's JSON objects to the player-state records field by field: a field whose key is
// present is overwritten, a field whose key is absent keeps its value, unknown keys are ignored. A
// present value that cannot be read keeps the field as it was and is reported as a fault, so that one
// mistyped field never costs the rest of a reply. Only an object that is no object changes nothing.
// It does not parse text; callers hand it parsed values.
//
// Values each field type accepts (anything else is a fault):
// - int32: a JSON number that is whole and in range (12 or 12.0), or a string of plain decimal digits
//   with an optional leading '-' ("12", "-3") in range, because PHP servers often send counters as
//   strings. No fractions (2.5), no blanks, no '+', no exponent, no hex in strings.
// - bool: true or false, 0 and 1 as a number or a string, which is how database flags come out, and the
//   strings "true" and "false".
// - string: a JSON string; null reads as the empty string (a server sends null for a link it never had).
// - list of records: an array, replaced whole; each element starts from the record's initial values and
//   is read field by field, and an element that is not an object is left out. null gives an empty list
//   that is present: "absent" is kept for "no reply has said anything yet", and a reply that names the
//   list with null says that there is nothing in it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A value of a reply that could not be used: the path of its field ("gem_count",
// "bookStatusData[1].chapter_id"), and whether it was a list element left out rather than a field kept.
struct Fault {
    std::string path;
    bool leftOut = false;
};
using Faults = std::vector<Fault>;

// Each returns false, leaving the field as it was, for a value it cannot read. Lists report the faults
// of their elements themselves, under `path`.
bool Read(const json& value, std::int32_t& field, Faults& faults, const std::string& path);
bool Read(const json& value, bool& field, Faults& faults, const std::string& path);
bool Read(const json& value, std::string& field, Faults& faults, const std::string& path);

// One warning per fault, "[owner] Reply field 'path' has the wrong type; it keeps its value".
void WarnFaults(std::string_view owner, const Faults& faults);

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
bool Read(const json& value, std::vector<R>& field, Faults& faults, const std::string& path);
template <class R>
bool Read(const json& value, std::vector<std::shared_ptr<R>>& field, Faults& faults, const std::string& path);
template <class R>
bool Read(const json& value, std::optional<R>& field, Faults& faults, const std::string& path);

// Reads the present keys of `object` into the fields that `visit` walks (`visit(f)` calls f(key, field)
// for each); paths of faults start with `prefix`. False, and nothing read, when it is not an object.
template <class Visit>
bool ApplyObject(const json& object, Visit&& visit, Faults& faults, const std::string& prefix = "") {
    if (!object.is_object())
        return false;
    visit([&](const char* key, auto& field) {
        auto it = object.find(key);
        if (it == object.end())
            return;
        const std::string path = prefix + key;
        if (!Read(*it, field, faults, path))
            faults.push_back({path, false});
    });
    return true;
}

template <class R>
bool ApplyRecord(const json& object, R& record, Faults& faults) {
    return ApplyObject(
        object, [&](auto&& f) { Fields<R>::Visit(record, f); }, faults);
}

// Applies a reply to a service or a record and logs what it could not use: one warning naming each
// field kept, or one for a reply that is not an object (then false).
template <class Visit>
bool ApplyReply(std::string_view owner, const json& reply, Visit&& visit) {
    Faults faults;
    if (!ApplyObject(reply, visit, faults)) {
        WarnFaults(owner, {{"", false}});
        return false;
    }
    WarnFaults(owner, faults);
    return true;
}

template <class R>
bool ApplyRecordReply(std::string_view owner, const json& reply, R& record) {
    return ApplyReply(owner, reply, [&](auto&& f) { Fields<R>::Visit(record, f); });
}

// Fills `out` with the list's records: each element that is an object becomes a record read field by
// field, any other element is left out. False for a value that is neither an array nor null.
template <class R, class Make>
bool readRecordList(const json& value, Faults& faults, const std::string& path, Make&& make) {
    if (value.is_null())
        return true;
    if (!value.is_array())
        return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!value[i].is_object()) {
            faults.push_back({at, true});
            continue;
        }
        R& record = make();
        ApplyObject(
            value[i], [&](auto&& f) { Fields<R>::Visit(record, f); }, faults, at + ".");
    }
    return true;
}

template <class R>
bool Read(const json& value, std::vector<R>& field, Faults& faults, const std::string& path) {
    std::vector<R> list;
    list.reserve(value.is_array() ? value.size() : 0);
    if (!readRecordList<R>(value, faults, path, [&]() -> R& { return list.emplace_back(); }))
        return false;
    field = std::move(list);
    return true;
}

template <class R>
bool Read(const json& value, std::vector<std::shared_ptr<R>>& field, Faults& faults,
          const std::string& path) {
    std::vector<std::shared_ptr<R>> list;
    list.reserve(value.is_array() ? value.size() : 0);
    if (!readRecordList<R>(value, faults, path,
                           [&]() -> R& { return *list.emplace_back(std::make_shared<R>()); }))
        return false;
    field = std::move(list);
    return true;
}

template <class R>
bool Read(const json& value, std::optional<R>& field, Faults& faults, const std::string& path) {
    R read{};
    if (!Read(value, read, faults, path))
        return false;
    field = std::move(read);
    return true;
}

}  // namespace recordjson
