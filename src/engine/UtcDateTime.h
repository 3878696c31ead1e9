#pragma once
// Reads a date and time that a server sends as a UTC time, in seconds since 1970-01-01 00:00:00 (as
// WallClock counts them). It does not know time zones beyond an offset written in the text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// "2026-12-24 18:30:00", with 'T' for the blank, '/' for the dashes, fractional seconds, the time of
// day left out (midnight) or without its seconds, and a trailing "Z" or "+HH:MM" / "-HHMM" offset that
// is taken into account. Nothing for any other text or an impossible date or time.
std::optional<std::int64_t> ParseUtcDateTime(std::string_view text);

}  // namespace engine
