#pragma once
// The fields of one application/x-www-form-urlencoded request body, decoded. Parsing is strict: a
// broken percent escape, a name given twice, a field without "=", too many fields or text that is not
// UTF-8 makes the whole body malformed, so that no handler ever sees a guess. It does not bound value
// sizes; each endpoint knows its own fields and checks them (see Endpoints.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

class Form {
public:
    static constexpr std::size_t maxFields = 32;
    static constexpr std::size_t maxNameBytes = 64;

    // On failure, `fault` says what is wrong without quoting anything of the body, whose names and
    // values may hold secrets.
    static std::optional<Form> Parse(std::string_view body, std::string& fault);

    // The value of a field, or nothing when the body has no such field.
    const std::string* Find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> fields;
};

// Decodes %XX escapes, and '+' as a blank when `plusIsBlank`; nothing on a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank);

bool IsUtf8(std::string_view text);

}  // namespace devserver
