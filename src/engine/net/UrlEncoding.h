#pragma once
// Percent-encoding of form fields for "application/x-www-form-urlencoded" bodies and query strings. The
// unreserved characters (letters, digits, '-', '.', '_', '~') stay as they are; every other byte,
// including each byte of a UTF-8 sequence and the space, becomes %XX with upper-case hex digits.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Form fields in the order they are sent; a name may appear more than once.
using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string UrlEncode(std::string_view text);

// "name=value&name=value" in the fields' order, each side encoded with UrlEncode.
std::string EncodeForm(const FormFields& fields);

// A base URL that paths are appended to, ending in "/" (a setting written without it would otherwise
// make every address wrong); an empty one stays empty.
std::string WithTrailingSlash(std::string url);

}  // namespace engine
