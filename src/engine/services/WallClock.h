#pragma once
// The date and time of day outside the game, for what is due at a time of the player's day (scheduled
// notifications). The frame clocks measure play, not the calendar. The headless runner and tests set it
// so that a run sees the same day every time; conversions to local time follow the system's time zone
// (TZ).

#include <chrono>
#include <functional>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::sys_seconds;

    static TimePoint Now();
    // A clock of the caller's; an empty function goes back to the system's.
    static void Set(std::function<TimePoint()> clock);

    static std::chrono::local_seconds ToLocal(TimePoint time);
    // A local time that a clock change skips or repeats resolves as the system's mktime does.
    static TimePoint FromLocal(std::chrono::local_seconds local);
};

}  // namespace engine
