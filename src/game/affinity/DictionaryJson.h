#pragma once
// The field readers the affinity tables and the chapter names share: each reports the field by its
// path in the table.

#include <nlohmann/json.hpp>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/stage/ContentJson.h"

namespace affinityjson {

struct Reader {
    std::string& error;

    // The table's top object; nothing, with `error` set, for text that is not JSON or not an object.
    std::optional<nlohmann::json> parseTable(std::string_view text) {
        std::optional<nlohmann::json> json = engine::ParseContentJson(text, error);
        if (json && !json->is_object()) {
            fail("the table", "expected an object");
            return std::nullopt;
        }
        return json;
    }

    bool fail(const std::string& path, const std::string& message) {
        error = path + ": " + message;
        return false;
    }
    static std::string fieldPath(const std::string& path, const char* name) {
        return path.empty() ? std::string(name) : path + "." + name;
    }
    // An optional field keeps its default when absent.
    bool readInt(const nlohmann::json& object, const char* name, const std::string& path, int& out) {
        auto found = object.find(name);
        if (found == object.end())
            return true;
        if (!found->is_number_integer())
            return fail(fieldPath(path, name), "expected a whole number");
        // Read unsigned first: a huge unsigned number would wrap when read as signed.
        const bool fits = found->is_number_unsigned()
                              ? found->get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX)
                              : found->get<long long>() >= INT_MIN && found->get<long long>() <= INT_MAX;
        if (!fits)
            return fail(fieldPath(path, name), "is out of range");
        out = static_cast<int>(found->get<long long>());
        return true;
    }
    bool readString(const nlohmann::json& object, const char* name, const std::string& path,
                    std::string& out) {
        auto found = object.find(name);
        if (found == object.end())
            return true;
        if (!found->is_string())
            return fail(fieldPath(path, name), "expected a text");
        out = found->get<std::string>();
        return true;
    }
    // A character slot is counted from 1.
    bool readSlot(const nlohmann::json& object, const std::string& path, int& out) {
        if (!readInt(object, "AffinityTarget", path, out))
            return false;
        if (out < 1)
            return fail(fieldPath(path, "AffinityTarget"), "must be a character slot from 1 up");
        return true;
    }
    // The array of records under `name`, each read by `read(record, path)`.
    template <class Read>
    bool readList(const nlohmann::json& table, const char* name, Read read) {
        auto found = table.find(name);
        if (found == table.end())
            return true;
        if (!found->is_array())
            return fail(name, "expected an array");
        for (std::size_t i = 0; i < found->size(); ++i) {
            const std::string path = std::string(name) + "[" + std::to_string(i) + "]";
            const nlohmann::json& record = (*found)[i];
            if (!record.is_object())
                return fail(path, "expected an object");
            if (!read(record, path))
                return false;
        }
        return true;
    }
};

}  // namespace affinityjson
