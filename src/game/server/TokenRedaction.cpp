/*
 * Hides token values by scanning the text instead of parsing and rewriting it, so the characters
 * around them survive unchanged. RedactTokens copies its input from left to right: skipString
 * finds where a quoted string ends, isTokenKey judges it once a colon is known to follow, and
 * skipValue finds how much to replace. RedactUrl works on the pairs between `?` and `#`,
 * RedactForm on named fields.
 */
#include "game/server/TokenRedaction.h"

#include <nlohmann/json.hpp>

namespace {

constexpr std::string_view kTokenKey = "token";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The index just past the string that opens at `start` (a quote), or the text's end when it never closes.
std::size_t skipString(std::string_view text, std::size_t start) {
    std::size_t i = start + 1;
    while (i < text.size()) {
        // An escape takes two characters, so `\"` does not close the string. A backslash at the
        // very end carries i past the text, hence the return of the text's size below and not of
        // i.
        if (text[i] == '\\')
            i += 2;
        else if (text[i] == '"')
            return i + 1;
        else
            ++i;
    }
    return text.size();
}

// The index just past the JSON value that starts at `start`: a string, a bracketed value (nested
// brackets and strings skipped), or a bare word up to the next delimiter.
std::size_t skipValue(std::string_view text, std::size_t start) {
    if (start >= text.size())
        return start;
    const char first = text[start];
    if (first == '"')
        return skipString(text, start);
    if (first == '{' || first == '[') {
        // The opening bracket raises depth to 1 on the first pass; `{"a":[1]}` goes 1, 2, 1, 0. A
        // value that never closes runs to the end of the text.
        int depth = 0;
        std::size_t i = start;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = skipString(text, i);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return text.size();
    }
    std::size_t i = start;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isBlank(text[i]))
        ++i;
    return i;
}

// Whether the quoted string text[begin, end) spells "token", escapes decoded.
bool isTokenKey(std::string_view quoted) {
    const std::string_view inner = quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0);
    if (inner.find('\\') == std::string_view::npos)
        return inner == kTokenKey;
    const nlohmann::json decoded = nlohmann::json::parse(quoted, nullptr, /*allow_exceptions=*/false);
    return decoded.is_string() && decoded.get_ref<const std::string&>() == kTokenKey;
}

}  // namespace

std::string RedactTokens(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        const std::size_t end = skipString(text, i);
        const std::string_view quoted = text.substr(i, end - i);
        out += quoted;
        i = end;
        std::size_t colon = i;
        while (colon < text.size() && isBlank(text[colon]))
            ++colon;
        // Without a colon the string is a value, as in {"a":"token"}, and stays. i is still at the
        // string's end, so the main loop copies the blanks passed over here.
        if (colon >= text.size() || text[colon] != ':' || !isTokenKey(quoted))
            continue;
        std::size_t value = colon + 1;
        while (value < text.size() && isBlank(text[value]))
            ++value;
        out += text.substr(i, value - i);
        // The whole value gives way to one string, so a number or an object under the key also
        // becomes "***".
        i = skipValue(text, value);
        // An empty token gives nothing away, and showing it tells a first start from a lost token.
        if (text.substr(value, i - value) == "\"\"")
            out += "\"\"";
        else
            out += std::string("\"") + std::string(kRedacted) + "\"";
    }
    return out;
}

std::string RedactUrl(std::string_view url) {
    const std::size_t query = url.find('?');
    if (query == std::string_view::npos)
        return std::string(url);
    const std::size_t fragment = url.find('#', query);
    const std::size_t queryEnd = fragment == std::string_view::npos ? url.size() : fragment;
    std::string out(url.substr(0, query + 1));
    std::size_t start = query + 1;
    // For "a?token=x&id=7#f" queryEnd is 14: pairs start at 2 and 10, then start is 15 and the
    // loop ends. A query ending in `&` gets one last pass with an empty pair.
    while (start <= queryEnd) {
        std::size_t amp = url.find('&', start);
        if (amp == std::string_view::npos || amp > queryEnd)
            amp = queryEnd;
        const std::string_view pair = url.substr(start, amp - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == kTokenKey && eq + 1 < pair.size()) {
            out += pair.substr(0, eq + 1);
            out += kRedacted;
        } else {
            out += pair;
        }
        if (amp < queryEnd)
            out += '&';
        start = amp + 1;
    }
    out += url.substr(queryEnd);
    return out;
}

engine::FormFields RedactForm(const engine::FormFields& fields) {
    // Working on a copy leaves the caller's fields with their real token.
    engine::FormFields out = fields;
    for (auto& [name, value] : out)
        if (name == kTokenKey && !value.empty())
            value = kRedacted;
    return out;
}
