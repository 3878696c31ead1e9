/*
 * Checks JSON text strictly, converts strings to and from their quoted form, and finds where a
 * value stands in the text. Validator is a recursive-descent parser that builds no values: one
 * cursor moves through the text and the first fault stops it, with a byte offset and a message.
 * JsonLocator works on the same text but checks no grammar; it skips over values to list the
 * members and elements it needs, caching them by offset, and so gives meaningful places only for
 * text that FindJsonFault accepts. Offsets are bytes throughout and become lines and columns only
 * for people to read.
 */
#include "engine/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Exactly the four characters JSON allows between tokens; a form feed or a no-break space counts
// as a fault instead.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Wider than the letters of true, false and null on purpose: a mistaken word such as `nul1` is
// then read and reported whole.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629), or 0 when it is not one.
std::size_t utf8Length(std::string_view text, std::size_t at, char32_t* codePoint = nullptr) {
    // Callers guarantee that `at` is inside the text. The cast matters because bytes from 0x80 up
    // would be negative where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t cp;
    // These bounds apply to the second byte only; later bytes may be anything from 0x80 to 0xBF.
    // Narrowing them for certain lead bytes is enough to exclude every overlong or out-of-range
    // form.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        length = 1;
        cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // A second byte below 0xA0 would spell a code point that fits in two bytes.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;  // no surrogates in UTF-8
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        // Below 0x90 the code point would fit in three bytes.
        if (lead == 0xF0)
            low = 0x90;
        // Above 0x8F the code point would pass U+10FFFF.
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Continuation bytes, the overlong leads 0xC0 and 0xC1, and 0xF5 upward cannot start a
        // sequence.
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(at + i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (codePoint)
        *codePoint = cp;
    return length;
}

std::string hexCodePoint(char32_t cp) {
    char buffer[16];
    // Pads to at least four digits, so 0xAB prints as U+00AB while 0x1F600 keeps all five.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

bool isCurlyQuote(char32_t cp) {
    return cp == 0x201C || cp == 0x201D || cp == 0x201E || cp == 0x2018 || cp == 0x2019 || cp == 0x00AB ||
           cp == 0x00BB;
}

TextPosition positionIn(std::string_view text, std::size_t offset) {
    // An offset past the end is reported as the end of the text.
    offset = std::min(offset, text.size());
    TextPosition position{1, 1};
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++position.line;
            lineStart = i + 1;
        }
    if (lineStart == 0 && text.starts_with(kUtf8ByteOrderMark))
        lineStart = std::min(offset, kUtf8ByteOrderMark.size());
    // Continuation bytes are not counted, so a column is a code point: after a two-byte é at the
    // start of a line the column is 2, not 3.
    for (std::size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++position.column;
    return position;
}

// Holds the cursor `p` shared by the parsing methods. Each of them starts with `p` on the first
// character of its construct and, on success, leaves it just past the last one. On failure it
// records the fault and returns false, which callers pass straight up, so no later fault replaces
// the first. The cursor is not rewound, so an instance serves one Run.
class Validator {
public:
    Validator(std::string_view text, std::size_t maxDepth) : t(text), maxDepth(maxDepth) {}

    std::optional<JsonFault> Run() {
        if (t.starts_with(kUtf8ByteOrderMark))
            p = kUtf8ByteOrderMark.size();
        space();
        if (p >= t.size())
            return JsonFault{p, "the text is empty: it holds no JSON value"};
        // The argument is the number of arrays and objects already open around the value.
        if (!value(0))
            return fault;
        space();
        // A second value after the first, as in `1 2`, is caught here, since value() stops at the
        // end of the first.
        if (p < t.size())
            return JsonFault{p, "text after the end of the JSON document: " + describe(p)};
        return std::nullopt;
    }

private:
    // Returns false so that a parsing method can record the fault and leave in one statement.
    bool fail(std::size_t at, std::string message) {
        fault = JsonFault{at, std::move(message)};
        return false;
    }

    void space() {
        while (p < t.size() && isSpace(t[p]))
            ++p;
    }

    std::string where(std::size_t at) const {
        // Scans from the start of the text, which is acceptable because only failure messages ask
        // for it.
        TextPosition position = positionIn(t, at);
        return std::to_string(position.line) + ":" + std::to_string(position.column);
    }

    // What stands at a place, for "found ..." parts of messages.
    std::string describe(std::size_t at) const {
        if (at >= t.size())
            return "the end of the text";
        const char c = t[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t cp = 0;
            if (!utf8Length(t, at, &cp)) {
                // The byte is printed as hexadecimal, since copying it would make the message
                // itself malformed UTF-8.
                char buffer[48];
                std::snprintf(buffer, sizeof buffer, "the byte 0x%02X, which is not UTF-8",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                return buffer;
            }
            if (isCurlyQuote(cp))
                return "a curly quote " + std::string(t.substr(at, utf8Length(t, at))) + " (" +
                       hexCodePoint(cp) + "), where JSON needs a straight \"";
            return "the character " + std::string(t.substr(at, utf8Length(t, at))) + " (" + hexCodePoint(cp) +
                   ")";
        }
        // Named by code point because the character itself would be invisible or disturb the
        // output.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "the control character " + hexCodePoint(static_cast<unsigned char>(c));
        return std::string("'") + c + "'";
    }

    // Decides between "missing ','" and the general message after an array element. It accepts
    // beginnings of wrong values too, such as a bare word or a curly quote, since those still
    // suggest a forgotten comma.
    bool startsValue(std::size_t at) const {
        if (at >= t.size())
            return false;
        const char c = t[at];
        if (c == '"' || c == '{' || c == '[' || c == '-' || isDigit(c) || isWordChar(c))
            return true;
        char32_t cp = 0;
        return static_cast<unsigned char>(c) >= 0x80 && utf8Length(t, at, &cp) && isCurlyQuote(cp);
    }

    bool value(std::size_t depth) {
        if (p >= t.size())
            return fail(p, "the text ends where a value should be");
        const char c = t[p];
        // Callers have already skipped white space. Quotes, slashes, plus signs and points get
        // cases of their own because they are recognisable mistakes that deserve a precise
        // message.
        switch (c) {
            case '{':
                return object(depth);
            case '[':
                return array(depth);
            case '"':
                return string();
            case '\'':
                return fail(p, "JSON strings are written in double quotes, not '");
            case '/':
                return fail(p, "comments are not allowed in JSON");
            case '+':
                return fail(p, "invalid number: a number does not start with '+'");
            case '.':
                return fail(p, "invalid number: a number starts with a digit, not '.'");
            default:
                break;
        }
        // Must come before the word test, because digits are word characters as well.
        if (c == '-' || isDigit(c))
            return number();
        if (isWordChar(c))
            return word();
        return fail(p, "expected a value, found " + describe(p));
    }

    bool array(std::size_t depth) {
        const std::size_t open = p;
        // Bounds the recursion, and with it the stack. With a maximum of 2, `[[1]]` passes, while
        // a third bracket arrives with depth 2 and fails.
        if (depth + 1 > maxDepth)
            return fail(p,
                        "arrays and objects are nested deeper than " + std::to_string(maxDepth) + " levels");
        ++p;
        space();
        // The empty array is settled before the loop, which demands an element on every pass.
        if (p < t.size() && t[p] == ']') {
            ++p;
            return true;
        }
        while (true) {
            if (!value(depth + 1))
                return false;
            space();
            if (p >= t.size())
                return fail(
                    p, "the text ends before the array opened at " + where(open) + " is closed with ']'");
            if (t[p] == ',') {
                // Remembered so that a trailing comma is reported at the comma itself and not at
                // the bracket after it.
                const std::size_t comma = p++;
                space();
                if (p < t.size() && t[p] == ']')
                    return fail(comma, "trailing comma: no element follows it before ']'");
                // If the text ends after the comma, value() reports it on the next pass.
                continue;
            }
            if (t[p] == ']') {
                ++p;
                return true;
            }
            if (startsValue(p))
                return fail(p, "missing ',' between array elements");
            return fail(p, "expected ',' or ']' after an array element, found " + describe(p));
        }
    }

    // Follows the same scheme as array(), with a name and colon before each value. Repeated names
    // are accepted; JsonLocator::Find settles them by taking the last.
    bool object(std::size_t depth) {
        const std::size_t open = p;
        if (depth + 1 > maxDepth)
            return fail(p,
                        "arrays and objects are nested deeper than " + std::to_string(maxDepth) + " levels");
        ++p;
        space();
        if (p < t.size() && t[p] == '}') {
            ++p;
            return true;
        }
        while (true) {
            // Covers both the text ending right after '{' and its ending after a comma.
            if (p >= t.size())
                return fail(
                    p, "the text ends before the object opened at " + where(open) + " is closed with '}'");
            if (t[p] != '"') {
                if (t[p] == '\'')
                    return fail(p, "member names are written in double quotes, not '");
                return fail(p, "expected a member name in double quotes, found " + describe(p));
            }
            if (!string())
                return false;
            space();
            if (p >= t.size() || t[p] != ':')
                return fail(p, "expected ':' after the member name, found " + describe(p));
            ++p;
            space();
            if (!value(depth + 1))
                return false;
            space();
            if (p >= t.size())
                return fail(
                    p, "the text ends before the object opened at " + where(open) + " is closed with '}'");
            if (t[p] == ',') {
                const std::size_t comma = p++;
                space();
                if (p < t.size() && t[p] == '}')
                    return fail(comma, "trailing comma: no member follows it before '}'");
                continue;
            }
            if (t[p] == '}') {
                ++p;
                return true;
            }
            // Only a double quote can begin a member, so nothing else is taken as a sign of a
            // missing comma.
            if (t[p] == '"')
                return fail(p, "missing ',' between object members");
            return fail(p, "expected ',' or '}' after a member value, found " + describe(p));
        }
    }

    bool string() {
        // Used for member names as well as values. The opening quote is kept because an unclosed
        // string is best reported where it began; its end could be far away.
        const std::size_t open = p++;
        while (true) {
            if (p >= t.size())
                return fail(open, "this string is never closed: the text ends before its closing quote");
            const unsigned char c = static_cast<unsigned char>(t[p]);
            if (c == '"') {
                ++p;
                return true;
            }
            if (c == '\\') {
                if (!escape(open))
                    return false;
                continue;
            }
            // Tested before the general control character check so that the likely cause, a
            // missing closing quote, is what gets reported.
            if (c == '\n' || c == '\r')
                return fail(
                    open,
                    "this string is not closed on its line (a line break inside a string is written \\n)");
            if (c == '\t')
                return fail(p, "a tab inside a string must be written \\t");
            if (c < 0x20)
                return fail(p,
                            "the control character " + hexCodePoint(c) + " inside a string must be escaped");
            // A multi-byte character is checked and stepped over as a whole, so its continuation
            // bytes are not examined separately.
            if (c >= 0x80) {
                const std::size_t length = utf8Length(t, p);
                if (!length)
                    return fail(p, describe(p) + ", inside a string");
                p += length;
                continue;
            }
            ++p;
        }
    }

    // Reads \uXXXX at `at`; -1 when it is not four hex digits.
    long hexEscape(std::size_t at) const {
        // Checks the backslash and the 'u' too, because escape() also calls this on whatever
        // follows a high surrogate.
        if (at + 6 > t.size() || t[at] != '\\' || t[at + 1] != 'u')
            return -1;
        long code = 0;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            const int digit = hexValue(t[i]);
            if (digit < 0)
                return -1;
            // Four digits build up from the left: 00e9 gives 0, 0, 14, then 14 × 16 + 9 = 233,
            // which is U+00E9.
            code = code * 16 + digit;
        }
        return code;
    }

    bool escape(std::size_t open) {
        const std::size_t start = p;
        if (p + 1 >= t.size())
            return fail(open, "this string is never closed: the text ends before its closing quote");
        const char kind = t[p + 1];
        // strchr also matches the terminator of its search string, so a NUL character in the text
        // has to be excluded first.
        if (kind != '\0' && std::strchr("\"\\/bfnrt", kind)) {
            p += 2;
            return true;
        }
        if (kind != 'u')
            return fail(start, "invalid escape \\" + describeEscapeChar(p + 1) +
                                   " in a string; JSON knows \\\" \\\\ \\/ \\b \\f \\n \\r \\t and \\uXXXX");
        const long code = hexEscape(start);
        // The excerpt is cut to the characters that remain, so a short escape at the end of the
        // text can still be quoted.
        if (code < 0)
            return fail(start, "invalid escape " +
                                   std::string(t.substr(start, std::min<std::size_t>(6, t.size() - start))) +
                                   ": \\u needs four hexadecimal digits");
        const std::string written(t.substr(start, 6));
        if (code >= 0xDC00 && code <= 0xDFFF)
            return fail(start,
                        "invalid escape " + written + ": a low surrogate without a high one before it");
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A missing or malformed second escape gives -1, which is below 0xDC00 and so fails
            // the same test as a wrong value.
            const long low = hexEscape(start + 6);
            if (low < 0xDC00 || low > 0xDFFF)
                return fail(start, "invalid escape " + written +
                                       ": a lone surrogate (a high surrogate must be followed by a low one, "
                                       "\\uDC00 to \\uDFFF)");
            // A surrogate pair is two escapes of six characters.
            p += 12;
            return true;
        }
        p += 6;
        return true;
    }

    std::string describeEscapeChar(std::size_t at) const {
        // Takes a multi-byte character whole; the minimum of one covers a zero from utf8Length.
        const std::size_t length = std::max<std::size_t>(1, utf8Length(t, at));
        return std::string(t.substr(at, length));
    }

    // Walks the parts of a JSON number in order: sign, integer, fraction, exponent. `whole` stays
    // true only without the last two and selects the range check at the end.
    bool number() {
        const std::size_t start = p;
        bool whole = true;
        if (t[p] == '-')
            ++p;
        // Runs on from the cursor over everything that looks like part of the number, so `01.5` is
        // quoted in full even though the fault lies at its second character.
        auto token = [&] {
            std::size_t end = p;
            while (end < t.size() && (isWordChar(t[end]) || t[end] == '.' || t[end] == '+' || t[end] == '-'))
                ++end;
            return "'" + std::string(t.substr(start, end - start)) + "'";
        };
        if (p >= t.size() || !isDigit(t[p]))
            return fail(start, "invalid number " + token() + ": '-' must be followed by digits");
        // A leading zero must stand alone: 0, 0.5 and 0e1 pass, 01 does not.
        if (t[p] == '0') {
            ++p;
            if (p < t.size() && isDigit(t[p]))
                return fail(start,
                            "invalid number " + token() + ": a number does not start with 0 unless it is 0");
        } else {
            while (p < t.size() && isDigit(t[p]))
                ++p;
        }
        if (p < t.size() && t[p] == '.') {
            whole = false;
            ++p;
            if (p >= t.size() || !isDigit(t[p]))
                return fail(start, "invalid number " + token() + ": digits must follow the decimal point");
            while (p < t.size() && isDigit(t[p]))
                ++p;
        }
        if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
            whole = false;
            ++p;
            if (p < t.size() && (t[p] == '+' || t[p] == '-'))
                ++p;
            if (p >= t.size() || !isDigit(t[p]))
                return fail(start, "invalid number " + token() + ": digits must follow the exponent");
            while (p < t.size() && isDigit(t[p]))
                ++p;
        }
        // Catches what is glued to an otherwise complete number, as in `12abc` or `1.2.3`.
        if (p < t.size() && (isWordChar(t[p]) || t[p] == '.' || t[p] == '+' || t[p] == '-')) {
            p = start;
            return fail(start, "invalid number " + token());
        }
        // strtod needs terminated text, which a view into the document does not provide.
        const std::string text(t.substr(start, p - start));
        if (whole) {
            std::int64_t signedValue;
            std::uint64_t unsignedValue;
            const char* first = text.data();
            const char* last = text.data() + text.size();
            // The signed range is tried first, then the unsigned one, so whole numbers from
            // -9223372036854775808 to 18446744073709551615 pass.
            const bool fits =
                std::from_chars(first, last, signedValue).ec == std::errc() ||
                (text[0] != '-' && std::from_chars(first, last, unsignedValue).ec == std::errc());
            if (!fits)
                return fail(start,
                            "the number " + text + " is out of range: whole numbers must fit in 64 bits");
        } else if (std::isinf(std::strtod(text.c_str(), nullptr))) {
            // Only overflow is refused: 1e400 becomes infinite, while 1e-400 merely shrinks
            // towards zero and passes.
            return fail(start, "the number " + text + " is out of range");
        }
        return true;
    }

    bool word() {
        const std::size_t start = p;
        while (p < t.size() && isWordChar(t[p]))
            ++p;
        const std::string_view w = t.substr(start, p - start);
        // The comparison is case sensitive, so `True` ends up as an unknown word.
        if (w == "true" || w == "false" || w == "null")
            return true;
        if (w == "NaN" || w == "Infinity")
            return fail(start, "'" + std::string(w) + "' is not a JSON number");
        return fail(start, "unknown word '" + std::string(w) +
                               "': a value is a string in double quotes, a number, true, false, null, an "
                               "array or an object");
    }

    std::string_view t;
    std::size_t maxDepth;
    std::size_t p = 0;
    std::optional<JsonFault> fault;
};

}  // namespace

std::optional<JsonFault> FindJsonFault(std::string_view text, std::size_t maxDepth) {
    return Validator(text, maxDepth).Run();
}

std::string QuoteJson(std::string_view text) {
    // Only quotes, backslashes and control characters are escaped. Other bytes pass through
    // unchanged, including those of multi-byte characters, and their UTF-8 is not checked.
    std::string quoted = "\"";
    quoted.reserve(text.size() + 2);
    // Unsigned, because with a signed char the bytes of non-ASCII text would be negative and fall
    // into the control character branch.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    quoted += buffer;
                } else {
                    quoted += static_cast<char>(c);
                }
        }
    }
    return quoted + "\"";
}

// Expects the text between the quotes, without them. It does not report errors: an escape it
// cannot read loses its backslash and the rest is copied.
std::string UnescapeJsonString(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            out += raw[i];
            continue;
        }
        const char kind = raw[++i];
        switch (kind) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // Takes the offset of the first digit, unlike Validator::hexEscape, which starts
                // at the backslash.
                auto hex4 = [&](std::size_t at) -> long {
                    if (at + 4 > raw.size())
                        return -1;
                    long code = 0;
                    for (std::size_t k = at; k < at + 4; ++k) {
                        const int digit = hexValue(raw[k]);
                        if (digit < 0)
                            return -1;
                        code = code * 16 + digit;
                    }
                    return code;
                };
                long cp = hex4(i + 1);
                // The 'u' is written out and the characters after it are then copied as ordinary
                // text.
                if (cp < 0) {
                    out += kind;
                    break;
                }
                // Leaves `i` on the last digit; the loop's own increment moves past it.
                i += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < raw.size() && raw[i + 1] == '\\' &&
                    raw[i + 2] == 'u') {
                    const long low = hex4(i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // Each half supplies ten bits above 0x10000: D83D and DE00 give 0x10000 +
                        // 0xF400 + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                const auto code = static_cast<char32_t>(cp);
                // Encodes the code point as one to four UTF-8 bytes by size: 0xE9 becomes C3 (0xC0
                // | 3) and A9 (0x80 | 0x29).
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else if (code < 0x10000) {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xF0 | (code >> 18));
                    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                out += kind;  // \" \\ and \/
        }
    }
    return out;
}

JsonLocator::JsonLocator(std::string_view text) : text(text) {
    if (text.starts_with(kUtf8ByteOrderMark))
        root = kUtf8ByteOrderMark.size();
    // The root is the offset of the document's outermost value, where each Find begins.
    root = skipSpace(root);
}

std::size_t JsonLocator::skipSpace(std::size_t at) const {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

std::size_t JsonLocator::skipString(std::size_t at) const {
    // `at` is the opening quote; a quote ends the string unless an odd run of backslashes precedes it.
    std::size_t from = at + 1;
    while (true) {
        const std::size_t quote = text.find('"', from);
        if (quote == std::string_view::npos)
            return text.size();
        std::size_t backslashes = 0;
        // Counting stops after the opening quote, so only characters of this string are
        // considered. In `"a\\"` the last quote follows two backslashes and closes the string;
        // after one or three it would be part of the text.
        while (quote - backslashes > at + 1 && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
}

// Returns the offset just past the value. Malformed text yields some offset within the text rather
// than an error.
std::size_t JsonLocator::skipValue(std::size_t at) const {
    if (at >= text.size())
        return at;
    const char c = text[at];
    if (c == '"')
        return skipString(at);
    if (c == '{' || c == '[') {
        int depth = 0;
        std::size_t i = at;
        while (i < text.size()) {
            const char d = text[i];
            // Strings are skipped whole so that brackets inside them do not disturb the depth.
            if (d == '"') {
                i = skipString(i);
                continue;
            }
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                // Both kinds of bracket share one counter: in `[1,{"a":2}]` it runs 1, 2, 1, 0,
                // and the 0 marks the end.
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return text.size();
    }
    // Numbers and literals have no closing mark, so they end at white space, a comma or a closing
    // bracket.
    std::size_t i = at;
    while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']')
        ++i;
    return i;
}

const std::vector<std::size_t>& JsonLocator::elements(std::size_t at) {
    // The entry is made before the text is examined, so the empty answer for something that is not
    // an array is cached too.
    auto [it, fresh] = elementCache.try_emplace(at);
    if (!fresh || at >= text.size() || text[at] != '[')
        return it->second;
    std::vector<std::size_t>& found = it->second;
    std::size_t i = skipSpace(at + 1);
    while (i < text.size() && text[i] != ']') {
        found.push_back(i);
        // Nested content is skipped, not listed. Each pass either steps over a comma or leaves the
        // loop, so malformed text cannot keep it running.
        i = skipSpace(skipValue(i));
        if (i < text.size() && text[i] == ',')
            i = skipSpace(i + 1);
        else
            break;
    }
    return found;
}

const std::vector<JsonLocator::Member>& JsonLocator::members(std::size_t at) {
    auto [it, fresh] = memberCache.try_emplace(at);
    if (!fresh || at >= text.size() || text[at] != '{')
        return it->second;
    std::vector<Member>& found = it->second;
    std::size_t i = skipSpace(at + 1);
    while (i < text.size() && text[i] == '"') {
        const std::size_t keyStart = i;
        const std::size_t keyEnd = skipString(i);
        // keyEnd lies past the closing quote, so two quotes are taken off: `"ab"` at 0 ends at 4
        // and leaves 4 - 0 - 2 = 2 characters.
        std::string_view raw = text.substr(i + 1, keyEnd > i + 1 ? keyEnd - i - 2 : 0);
        // Names are compared in decoded form, so a name written with escapes matches its plain
        // spelling. The decoding is skipped when there is no backslash.
        std::string key =
            raw.find('\\') == std::string_view::npos ? std::string(raw) : UnescapeJsonString(raw);
        i = skipSpace(keyEnd);
        if (i < text.size() && text[i] == ':')
            i = skipSpace(i + 1);
        found.push_back({std::move(key), keyStart, i});
        i = skipSpace(skipValue(i));
        if (i < text.size() && text[i] == ',')
            i = skipSpace(i + 1);
        else
            break;
    }
    return found;
}

// Follows the path one step at a time. When a step finds nothing, it returns the offset of the
// deepest value reached, a useful place to point at; the result alone does not tell whether the
// path was completed.
std::size_t JsonLocator::Find(std::span<const JsonPathStep> path, bool key) {
    std::size_t at = root;
    for (std::size_t s = 0; s < path.size(); ++s) {
        const JsonPathStep& step = path[s];
        if (at >= text.size())
            return at;
        // An index of 0 or more selects an array element; a negative one marks a step by member
        // name.
        if (step.index >= 0) {
            const auto& list = elements(at);
            if (static_cast<std::size_t>(step.index) >= list.size())
                return at;
            at = list[static_cast<std::size_t>(step.index)];
        } else {
            const auto& list = members(at);
            // The last member of a name is the one that counts.
            auto it =
                std::find_if(list.rbegin(), list.rend(), [&](const Member& m) { return m.key == step.key; });
            if (it == list.rend())
                return at;
            // `key` affects the final step only, since the earlier ones must go on into the value.
            at = key && s + 1 == path.size() ? it->keyAt : it->value;
        }
    }
    return at;
}

std::string_view JsonLocator::ValueText(std::size_t offset) {
    if (offset >= text.size())
        return {};
    // The text is returned as written, so a string keeps its quotes and escapes.
    return text.substr(offset, skipValue(offset) - offset);
}

TextPosition JsonLocator::Position(std::size_t offset) {
    // The table of line starts is built at the first call and reused, so later calls need a binary
    // search and a scan of one line. positionIn gives the same answer without a table.
    if (lineStarts.empty()) {
        lineStarts.push_back(0);
        for (const char* at = text.data();
             (at = static_cast<const char*>(std::memchr(at, '\n', text.size() - (at - text.data()))));) {
            ++at;
            lineStarts.push_back(static_cast<std::size_t>(at - text.data()));
        }
    }
    offset = std::min(offset, text.size());
    auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - 1;
    std::size_t start = *line;
    if (start == 0 && text.starts_with(kUtf8ByteOrderMark))
        start = std::min(offset, kUtf8ByteOrderMark.size());
    TextPosition position{static_cast<int>(line - lineStarts.begin()) + 1, 1};
    for (std::size_t i = start; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++position.column;
    return position;
}

}  // namespace engine
