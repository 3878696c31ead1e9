#pragma once
// Shared pieces of the readers of content JSON (animation clips, figures): parsing without letting an
// exception out, and field readers that report an error naming the field by its path in the document.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The parsed document, or nothing with `error` set to "invalid JSON: ...".
inline std::optional<nlohmann::json> ParseContentJson(std::string_view text, std::string& error) {
    // parse() reports errors by throwing; it is caught here so nothing leaves this function.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("invalid JSON: ") + e.what();
        return std::nullopt;
    }
}

// Each reader returns false after writing an error that names the field by its path in the document.
struct ContentJsonReader {
    std::string& error;

    bool fail(const std::string& path, const std::string& message) {
        error = path + ": " + message;
        return false;
    }

    bool readNumber(const nlohmann::json& node, const std::string& path, float& out) {
        if (!node.is_number())
            return fail(path, "expected a number");
        out = node.get<float>();
        return true;
    }
};

}  // namespace engine
