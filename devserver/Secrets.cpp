/*
 * Random bytes from getrandom become lower-case hex IDs and tokens, with a failed draw passed on
 * as an empty optional, while the two checks work on text alone and share no state with the
 * makers.
 */
#include "devserver/Secrets.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace devserver {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop carries
// on from where it stopped.
template <std::size_t N>
bool FillRandom(std::array<std::uint8_t, N>& bytes) {
    std::size_t filled = 0;
    while (filled < N) {
        ssize_t got = getrandom(bytes.data() + filled, N - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

void AppendHex(std::string& out, std::uint8_t byte) {
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xf];
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::optional<std::string> NewUserId() {
    std::array<std::uint8_t, 16> bytes{};
    if (!FillRandom(bytes))
        return std::nullopt;
    // Byte 6 gets the version, so 0xab turns into 0x4b; byte 8 gets the variant bits 10, so 0xff
    // turns into 0xbf.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string id;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        AppendHex(id, bytes[i]);
    }
    return id;
}

std::optional<std::string> NewToken() {
    std::array<std::uint8_t, 32> bytes{};
    if (!FillRandom(bytes))
        return std::nullopt;
    std::string token;
    for (std::uint8_t byte : bytes)
        AppendHex(token, byte);
    return token;
}

bool IsUserId(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The dashes before bytes 4, 6, 8 and 10 land here: four bytes make eight digits, so the
        // first is at index 8.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHexDigit(text[i]))
            return false;
    }
    return true;
}

bool TokensEqual(std::string_view expected, std::string_view given) {
    // Differences pile up by OR, so nothing clears an earlier mismatch; volatile keeps the loop
    // from being cut short. An empty `expected` matches nothing.
    volatile unsigned char difference = expected.size() != given.size() ? 1 : 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference = difference | (static_cast<unsigned char>(expected[i]) ^ other);
    }
    return difference == 0 && !expected.empty();
}

}  // namespace devserver
