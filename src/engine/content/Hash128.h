#pragma once
// The 128-bit version hash of a content archive: the first 16 bytes of the SHA-256 of the archive's
// bytes, written as 32 lower-case hex digits. The all-zero hash stands for "no version known".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
    std::array<std::uint8_t, 16> bytes{};

    bool IsZero() const;
    std::string ToString() const;
    // Exactly 32 hex digits, either case; anything else is nothing.
    static std::optional<Hash128> Parse(std::string_view text);
    // The first 128 bits of the SHA-256 of `data`.
    static Hash128 Of(std::string_view data);

    bool operator==(const Hash128&) const = default;
};

// The SHA-256 of `data` as 32 bytes, and the same as 64 lower-case hex digits.
std::array<std::uint8_t, 32> Sha256(std::string_view data);
std::string Sha256Hex(std::string_view data);

}  // namespace engine
