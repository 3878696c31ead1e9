#pragma once
// Exact reading of JSON text for messages about it: the first place where a text stops being valid JSON
// (RFC 8259) and why, the line and column of a byte, and the place of a value named by its path. It is
// slow next to a real parser and is meant to run only when a message needs a place; it builds nothing.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A UTF-8 byte-order mark, which a text may start with; it is not part of the JSON.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct TextPosition {
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in characters
};

struct JsonFault {
    std::size_t offset = 0;  // the byte where the fault is, counted from the start of the text
    std::string message;
};

// The first fault of a text that is not valid JSON, or nothing when it is valid. A leading byte-order
// mark is allowed. Numbers that a double cannot hold and whole numbers beyond 64 bits count as faults,
// as does nesting deeper than `maxDepth`, because parsers refuse them.
std::optional<JsonFault> FindJsonFault(std::string_view text, std::size_t maxDepth = 1024);

// One step of a path into a JSON document: a member by key, or an array element by position.
struct JsonPathStep {
    std::string key;
    int index = -1;  // an element when 0 or above, else the member `key`

    static JsonPathStep Key(std::string_view key) { return {std::string(key), -1}; }
    static JsonPathStep Element(int index) { return {std::string(), index}; }
};

// Finds values by path in a text that is valid JSON, and the line and column of any byte. It remembers
// the members and elements of what it has walked, so that placing many values of one document costs
// about one pass over it.
class JsonLocator {
public:
    explicit JsonLocator(std::string_view text);

    // The offset of the value at the path, or of the deepest value on the path that exists. With `key`
    // set, a path that ends in a member gives the offset of the member's name instead.
    std::size_t Find(std::span<const JsonPathStep> path, bool key = false);
    // The whole text of the value that starts at an offset.
    std::string_view ValueText(std::size_t offset);
    TextPosition Position(std::size_t offset);

private:
    struct Member {
        std::string key;
        std::size_t keyAt;
        std::size_t value;
    };
    std::size_t skipSpace(std::size_t at) const;
    std::size_t skipString(std::size_t at) const;
    std::size_t skipValue(std::size_t at) const;
    const std::vector<std::size_t>& elements(std::size_t at);
    const std::vector<Member>& members(std::size_t at);

    std::string_view text;
    std::size_t root = 0;
    std::unordered_map<std::size_t, std::vector<std::size_t>> elementCache;
    std::unordered_map<std::size_t, std::vector<Member>> memberCache;
    std::vector<std::size_t> lineStarts;
};

// A text as a JSON string, quotes included; control characters are escaped, the rest kept as it is.
std::string QuoteJson(std::string_view text);

// Reads the key text of a JSON string (the bytes between its quotes) with its escapes resolved.
std::string UnescapeJsonString(std::string_view raw);

}  // namespace engine
