/*
 * Holds each event in a function-local static, created on first use and shared by all later
 * callers.
 */
#include "game/core/GameTrace.h"

namespace GameTrace {

engine::Event<std::string_view>& MenuStateChanged() {
    static engine::Event<std::string_view> event;
    return event;
}

engine::Event<std::int32_t, std::int32_t, std::string_view>& ChapterLaunched() {
    static engine::Event<std::int32_t, std::int32_t, std::string_view> event;
    return event;
}

}  // namespace GameTrace
