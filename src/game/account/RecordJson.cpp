/*
 * Turns single JSON values into int32, bool and string fields, and refuses whatever does not fit
 * instead of rounding or truncating it. ReadInt32 and ReadBool do the converting and return an
 * empty optional on refusal; the Read overloads write to the field only after a value was
 * obtained, so a refused value leaves it untouched. The templates in the header call these
 * overloads through the field visitors and turn a false into a fault, which WarnFaults finally
 * logs.
 */
#include "game/account/RecordJson.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace recordjson {

std::optional<std::int32_t> ReadInt32(const json& value) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    // Unsigned values must be tested first, because is_number_integer is true for them too. Read
    // as int64, 18446744073709551615 would become -1 and pass the range check below.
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
    if (value.is_number_float()) {
        // A whole number written with a fraction part, as some encoders write every number: 12.0.
        const double v = value.get<double>();
        // Both int32 limits are exact as doubles, so the comparison is precise and the cast below
        // always fits: 2147483647.0 passes, while 2147483648.0 and 2.5 are refused.
        if (!std::isfinite(v) || std::trunc(v) != v || v < static_cast<double>(lowest) ||
            v > static_cast<double>(highest))
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (value.is_string()) {
        // from_chars takes no blanks and no '+', and reports a value out of range, which is the rule.
        const auto& text = value.get_ref<const std::string&>();
        std::int32_t v = 0;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, v);
        // The whole text has to be consumed: "12a" and "2.5" parse a leading number but stop
        // before the end, so they are refused.
        if (text.empty() || ec != std::errc() || ptr != end)
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<bool> ReadBool(const json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        // Going through ReadInt32 lets 1.0 count as true. An empty optional equals neither 0 nor
        // 1, so 0.5 is refused just like 2.
        const std::optional<std::int32_t> number = ReadInt32(value);
        if (number == 0)
            return false;
        if (number == 1)
            return true;
        return std::nullopt;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "0" || text == "false")
            return false;
        if (text == "1" || text == "true")
            return true;
    }
    return std::nullopt;
}

// The faults list stays unused here: a scalar has no inner elements to report, and the caller adds
// the fault when this returns false.
bool Read(const json& value, std::int32_t& field, Faults&, const std::string&) {
    const std::optional<std::int32_t> read = ReadInt32(value);
    if (read)
        field = *read;
    return read.has_value();
}

bool Read(const json& value, bool& field, Faults&, const std::string&) {
    const std::optional<bool> read = ReadBool(value);
    if (read)
        field = *read;
    return read.has_value();
}

bool Read(const json& value, std::string& field, Faults&, const std::string&) {
    if (value.is_string())
        field = value.get_ref<const std::string&>();
    else if (value.is_null())
        field.clear();
    else
        return false;
    return true;
}

void WarnFaults(std::string_view owner, const Faults& faults) {
    for (const Fault& fault : faults) {
        std::string line = "[" + std::string(owner) + "] ";
        // An empty path is how ApplyReply marks a reply that is no object at all, so it is tested
        // before the flag that tells elements from fields.
        if (fault.path.empty())
            line += "Reply not applied: not a JSON object";
        else if (fault.leftOut)
            line += "Reply entry '" + fault.path + "' is not an object; it is left out";
        else
            line += "Reply field '" + fault.path + "' has the wrong type; it keeps its value";
        engine::Log::Warning(line);
    }
}

}  // namespace recordjson
