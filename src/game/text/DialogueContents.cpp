/*
 * Reads loosely typed dialogue entries by position and writes them out as text. The typed readers
 * share one lookup that checks both range and type, and each turns a miss into its own fallback.
 * ContentsToJson uses ColorToHex for colours, so a transcript shows them in the same form.
 */
#include "game/text/DialogueContents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace {

template <class T>
const T* entry(const DialogueContents& contents, std::size_t index) {
    // The type must match exactly: a bool entry read as a number is a miss, not 0 or 1.
    return index < contents.size() ? std::get_if<T>(&contents[index]) : nullptr;
}

// Clamping first keeps the result within 0..255, and halves round up: 0.5 gives 127.5, so 128.
int toByte(float component) {
    return static_cast<int>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::string ContentText(const DialogueContents& contents, std::size_t index) {
    const auto* text = entry<std::string>(contents, index);
    return text ? *text : std::string();
}

bool ContentFlag(const DialogueContents& contents, std::size_t index, bool fallback) {
    const auto* flag = entry<bool>(contents, index);
    return flag ? *flag : fallback;
}

int ContentNumber(const DialogueContents& contents, std::size_t index, int fallback) {
    const auto* number = entry<int>(contents, index);
    return number ? *number : fallback;
}

std::optional<engine::Color> ContentColor(const DialogueContents& contents, std::size_t index) {
    const auto* color = entry<engine::Color>(contents, index);
    return color ? std::optional(*color) : std::nullopt;
}

std::optional<Picture> ContentPicture(const DialogueContents& contents, std::size_t index) {
    const auto* picture = entry<Picture>(contents, index);
    return picture ? std::optional(*picture) : std::nullopt;
}

std::string ColorToHex(engine::Color color) {
    // Room for '#', eight digits and the terminator; this holds because toByte never needs more
    // than two hex digits. The components 126, 235, 249 and 255 out of 255 give "#7EEBF9FF".
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(color.r), toByte(color.g),
                  toByte(color.b), toByte(color.a));
    return buffer;
}

std::string ContentsToJson(const DialogueContents& contents) {
    // Made an array explicitly, so empty contents give [] and not null.
    nlohmann::json array = nlohmann::json::array();
    for (const DialogueValue& value : contents) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    array.push_back(nullptr);
                else if constexpr (std::is_same_v<T, engine::Color>)
                    array.push_back(ColorToHex(v));
                else if constexpr (std::is_same_v<T, Picture>)
                    array.push_back(v.name);
                else
                    array.push_back(v);
            },
            value);
    }
    // Story text is not checked for valid UTF-8 anywhere else; a transcript must not throw on it.
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
