#include "game/server/JsonHelper.h"

std::string JsonHelper::WrapArray(std::string_view jsonArray) {
    std::string out = "{ \"items\": ";
    out += jsonArray;
    out += "}";
    return out;
}

std::string JsonHelper::UnwrapArray(std::string_view wrapped) {
    // The prefix "{ \"items\": " is 11 characters; the compact writer leaves out its two blanks.
    constexpr std::size_t prefix = 9;
    if (wrapped.size() < prefix + 1)
        return {};
    return std::string(wrapped.substr(prefix, wrapped.size() - prefix - 1));
}
