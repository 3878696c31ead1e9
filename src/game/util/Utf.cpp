/*
 * Both directions decode one code point at a time from the input and hand it to the append helper
 * for the other encoding. The decoders do all the checking, so the helpers expect a value up to
 * U+10FFFF that is not a surrogate, and the replacement character goes out by the same route as
 * real text.
 */
#include "game/util/Utf.h"

namespace {

constexpr char32_t replacementChar = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // The remaining 20 bits are split into two halves of ten. U+1F600 leaves 0xF600, whose halves
    // 0x3D and 0x200 give the pair D83D DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a sequence of up to three bytes gives one unit and a four-byte one
    // gives two.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The allowed range of the second byte rules out overlong forms, encoded surrogates and values
        // past U+10FFFF, so a bad sequence is replaced as soon as it goes wrong and the byte that broke
        // it starts the next character.
        int length = 0;
        unsigned char secondLow = 0x80, secondHigh = 0xBF;
        char32_t codePoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                secondLow = 0xA0;
            if (lead == 0xED)
                secondHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0)
                secondLow = 0x90;
            if (lead == 0xF4)
                secondHigh = 0x8F;
        } else {
            out.push_back(replacementChar);
            ++i;
            continue;
        }
        size_t next = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++next) {
            if (next >= utf8.size()) {
                complete = false;
                break;
            }
            unsigned char byte = static_cast<unsigned char>(utf8[next]);
            // Only the second byte has a range that depends on the lead; later ones need just the
            // continuation bits.
            bool valid = k == 1 ? byte >= secondLow && byte <= secondHigh : IsContinuation(byte);
            if (!valid) {
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        AppendUtf16(out, complete ? codePoint : replacementChar);
        // After a failure, next is still at the byte that did not fit. E2 82 41 gives one U+FFFD
        // for the first two bytes, then 41 is read afresh as "A".
        i = next;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Only a starting size, since a single unit can take up to three bytes.
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // Skips the low half, which has been used up with the high one.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, replacementChar);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}
