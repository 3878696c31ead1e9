#include "game/account/RecordJson.h"

#include <charconv>
#include <limits>

namespace recordjson {

std::optional<std::int32_t> ReadInt32(const json& value) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(highest))
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < lowest || v > highest)
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (value.is_string()) {
        // from_chars takes no blanks and no '+', and reports a value out of range, which is the rule.
        const auto& text = value.get_ref<const std::string&>();
        std::int32_t v = 0;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, v);
        if (text.empty() || ec != std::errc() || ptr != end)
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<bool> ReadBool(const json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer()) {
        if (value == 0)
            return false;
        if (value == 1)
            return true;
        return std::nullopt;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "0")
            return false;
        if (text == "1")
            return true;
    }
    return std::nullopt;
}

bool Accepts(const json& value, const std::int32_t&, std::string& fault) {
    fault.clear();
    return ReadInt32(value).has_value();
}

bool Accepts(const json& value, const bool&, std::string& fault) {
    fault.clear();
    return ReadBool(value).has_value();
}

bool Accepts(const json& value, const std::string&, std::string& fault) {
    fault.clear();
    return value.is_string() || value.is_null();
}

void Assign(const json& value, std::int32_t& field) {
    field = ReadInt32(value).value_or(field);
}

void Assign(const json& value, bool& field) {
    field = ReadBool(value).value_or(field);
}

void Assign(const json& value, std::string& field) {
    if (value.is_string())
        field = value.get_ref<const std::string&>();
    else
        field.clear();
}

std::string DescribeFault(const std::string& fault) {
    return fault.empty() ? std::string("not a JSON object") : fault + " has the wrong type";
}

}  // namespace recordjson
