/*
 * Decodes form bodies into name and value pairs and provides the percent decoding and UTF-8 check
 * this needs. Form::Parse splits the raw body at '&' and '=', decodes both halves, checks them and
 * only then stores the pair. Find serves both callers looking for a field and Parse itself, which
 * uses it to spot repeated names.
 */
#include "devserver/Form.h"

#include <cstdint>

namespace devserver {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// Works in a single pass, so decoded bytes are not looked at again: "%2B" gives a plus even when
// `plusIsBlank` is set, and "%2541" gives "%41".
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // An escape cut off by the end of the text gets -1 for the missing digit and fails
            // like a wrong digit.
            int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Made unsigned because a plain char may be signed, and bytes from 0x80 up would then pass
        // the ASCII test as negative numbers.
        auto byte = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xe0) == 0xc0) {
            length = 2;
            point = byte & 0x1f;
        } else if ((byte & 0xf0) == 0xe0) {
            length = 3;
            point = byte & 0x0f;
        } else if ((byte & 0xf8) == 0xf0) {
            length = 4;
            point = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // `smallest` is indexed by sequence length. C0 80 decodes to 0, below the 0x80 that two
        // bytes must reach, and is refused.
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

std::optional<Form> Form::Parse(std::string_view body, std::string& fault) {
    Form form;
    if (body.empty())
        return form;
    std::size_t start = 0;
    // A trailing '&' leaves `start` equal to the size; that round finds an empty pair and skips
    // it, and the next `start` ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        // Only the first '=' splits, so "a=b=c" has the value "b=c". Splitting before decoding
        // keeps an encoded "%26" or "%3D" inside its field.
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            fault = "a field without a value";
            return std::nullopt;
        }
        auto name = PercentDecode(pair.substr(0, equals), true);
        auto value = PercentDecode(pair.substr(equals + 1), true);
        if (!name || !value) {
            fault = "a broken percent escape";
            return std::nullopt;
        }
        if (name->empty() || name->size() > maxNameBytes || !IsUtf8(*name)) {
            fault = "a field name that is empty, too long or not UTF-8";
            return std::nullopt;
        }
        if (!IsUtf8(*value)) {
            fault = "a value that is not UTF-8";
            return std::nullopt;
        }
        // Compared after decoding, so "a" and "%61" count as the same name.
        if (form.Find(*name)) {
            fault = "a field given twice";
            return std::nullopt;
        }
        if (form.fields.size() == maxFields) {
            fault = "too many fields";
            return std::nullopt;
        }
        form.fields.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

// A linear search, short because Parse stores at most maxFields entries. The pointer is valid only
// while the form lives.
const std::string* Form::Find(std::string_view name) const {
    for (const auto& [fieldName, value] : fields)
        if (fieldName == name)
            return &value;
    return nullptr;
}

}  // namespace devserver
