/*
 * Computes SHA-256 through OpenSSL and converts between raw hash bytes and hex text. A version
 * hash is the front half of the full digest, and both sizes are written by one shared template.
 * Parsing reverses that writing, so a hash turned into text and parsed again compares equal.
 */
#include "engine/content/Hash128.h"

#include <openssl/evp.h>

#include <memory>

#include "engine/HexDigits.h"

namespace engine {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

template <std::size_t N>
std::string hex(const std::array<std::uint8_t, N>& bytes) {
    std::string text;
    text.reserve(N * 2);
    for (std::uint8_t b : bytes) {
        // The high half of the byte goes first: 0xAF gives 10 and 15, written "af".
        text.push_back(kHexDigits[b >> 4]);
        text.push_back(kHexDigits[b & 15]);
    }
    return text;
}

}  // namespace

std::array<std::uint8_t, 32> Sha256(std::string_view data) {
    std::array<std::uint8_t, 32> digest{};
    // The deleter frees the context on every way out of the function.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    // The digest cannot fail on valid arguments short of memory exhaustion; then it stays all zero,
    // which matches no published hash, so the bytes are refused rather than trusted.
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1 &&
        EVP_DigestUpdate(context.get(), data.data(), data.size()) == 1)
        EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    return digest;
}

std::string Sha256Hex(std::string_view data) {
    return hex(Sha256(data));
}

bool Hash128::IsZero() const {
    for (std::uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

std::string Hash128::ToString() const {
    return hex(bytes);
}

std::optional<Hash128> Hash128::Parse(std::string_view text) {
    // With the length fixed at 32, the highest index read below is 2 * 15 + 1 = 31.
    if (text.size() != 32)
        return std::nullopt;
    Hash128 hash;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit of a pair is the high half: "a7" gives 10 * 16 + 7 = 167.
        hash.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return hash;
}

Hash128 Hash128::Of(std::string_view data) {
    const auto digest = Sha256(data);
    Hash128 hash;
    for (std::size_t i = 0; i < 16; ++i)
        hash.bytes[i] = digest[i];
    return hash;
}

}  // namespace engine
