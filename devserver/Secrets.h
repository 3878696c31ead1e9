#pragma once
// Account identifiers and access tokens drawn from the kernel's secure random source, and the
// comparison of a presented token against the stored one. There is no fallback to a weaker source:
// when the kernel cannot give random bytes, no account is made.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// A random (version 4) UUID in lower-case hex, such as "0f8fad5b-d9cb-469f-a165-70867728950e".
std::optional<std::string> NewUserId();
// 32 random bytes as 64 lower-case hex digits.
std::optional<std::string> NewToken();

// True when `text` has the shape NewUserId produces.
bool IsUserId(std::string_view text);

// Compares in a time that depends only on the length of `expected`, never on where the texts differ.
bool TokensEqual(std::string_view expected, std::string_view given);

}  // namespace devserver
