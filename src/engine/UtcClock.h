#pragma once
// The wall clock in UTC, as seconds since 1970-01-01 00:00:00, and the reading of date-time texts as
// UTC. Tests and the runner replace the clock with one of their own (for example a fixed start plus
// the engine's unscaled time); a new engine puts the system clock back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

double UtcNowSeconds();
// Nothing restores the system clock.
void SetUtcClock(std::function<double()> now);

// "2026-12-24 18:30:00", with 'T' for the blank, '/' for the dashes, fractional seconds, the time of
// day left out (midnight) or without its seconds, and a trailing "Z" or "+HH:MM" / "-HHMM" offset that
// is taken into account. Nothing for any other text or an impossible date or time.
std::optional<std::int64_t> ParseUtcDateTime(std::string_view text);

}  // namespace engine
