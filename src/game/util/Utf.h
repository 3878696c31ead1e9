#pragma once
// Conversion between UTF-8 byte strings and the UTF-16 text the game's tables and dialogue use.
// Malformed input never fails: each bad UTF-8 sequence or lone surrogate becomes U+FFFD. It does no
// normalisation and knows nothing about byte-order marks; a BOM converts like any other character.

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
