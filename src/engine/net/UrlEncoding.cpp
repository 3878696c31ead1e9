/*
 * Both encoders append through one helper, so names and values are escaped alike, and only the '&'
 * and '=' that EncodeForm adds itself stay literal.
 */
#include "engine/net/UrlEncoding.h"

namespace engine {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void appendEncoded(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside hex; as
        // unsigned, 0xE9 splits into 14 and 9 and gives "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    std::string out;
    // A lower bound: an escaped byte takes three characters.
    out.reserve(text.size());
    appendEncoded(out, text);
    return out;
}

std::string EncodeForm(const FormFields& fields) {
    std::string out;
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first)
            out += '&';
        first = false;
        appendEncoded(out, name);
        out += '=';
        appendEncoded(out, value);
    }
    return out;
}

std::string WithTrailingSlash(std::string url) {
    if (!url.empty() && !url.ends_with('/'))
        url += '/';
    return url;
}

}  // namespace engine
