#pragma once
// Top-level JSON arrays of records, which the record reader and writer only handle as a field: an array
// travels as an object whose one field `items` holds it. It reads and writes records by their field
// lists in RecordJson.h and knows nothing of what the records mean.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/account/RecordJson.h"

class JsonHelper {
public:
    template <class T>
    struct Wrapper {
        std::vector<T> items;
    };

    // {"items":[...]}, compact unless prettyPrint. Text that is not valid UTF-8 is replaced, not thrown on.
    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const T& element : array)
            items.push_back(writeValue(element));
        nlohmann::ordered_json wrapper = nlohmann::ordered_json::object();
        wrapper["items"] = std::move(items);
        return wrapper.dump(prettyPrint ? 4 : -1, ' ', false,
                            nlohmann::ordered_json::error_handler_t::replace);
    }

    // A bare JSON array of records; nothing when the text is not such an array or a field of a record
    // has the wrong type.
    template <class T>
    static std::optional<std::vector<T>> FromJson(std::string_view jsonArray) {
        return FromJsonWrapped<T>(WrapArray(jsonArray));
    }

    // An object of the wrapper's shape; nothing when the text is not one.
    template <class T>
    static std::optional<std::vector<T>> FromJsonWrapped(std::string_view jsonObject) {
        const nlohmann::json value = nlohmann::json::parse(jsonObject, nullptr, /*allow_exceptions=*/false);
        if (!value.is_object())
            return std::nullopt;
        auto items = value.find("items");
        if (items == value.end() || !items->is_array())
            return std::nullopt;
        std::vector<T> out;
        out.reserve(items->size());
        recordjson::Faults faults;
        for (const nlohmann::json& element : *items)
            if (!recordjson::ApplyRecord(element, out.emplace_back(), faults) || !faults.empty())
                return std::nullopt;
        return out;
    }

    // "{ \"items\": " + jsonArray + "}".
    static std::string WrapArray(std::string_view jsonArray);
    // Cuts the compact output of ToJson back to the bare array: drops the first 9 characters and the
    // last one. Meant for that output only; shorter text gives the empty string.
    static std::string UnwrapArray(std::string_view wrapped);

private:
    template <class T>
    static nlohmann::ordered_json writeValue(const T& value) {
        if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
            return value;
        } else {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            recordjson::Fields<T>::Visit(
                value, [&](const char* key, const auto& field) { object[key] = writeValue(field); });
            return object;
        }
    }
    template <class T>
    static nlohmann::ordered_json writeValue(const std::vector<T>& values) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const T& v : values)
            array.push_back(writeValue(v));
        return array;
    }
};
