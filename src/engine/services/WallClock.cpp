/*
 * Gives the current time in whole seconds, from an installed clock if there is one and otherwise
 * from the system, and converts it to and from local civil time by way of the C library's std::tm.
 */
#include "engine/services/WallClock.h"

#include <ctime>

namespace engine {

namespace {

std::function<WallClock::TimePoint()>& CurrentClock() {
    static std::function<WallClock::TimePoint()> clock;
    return clock;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
    if (const auto& clock = CurrentClock())
        return clock();
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void WallClock::Set(std::function<TimePoint()> clock) {
    CurrentClock() = std::move(clock);
}

std::chrono::local_seconds WallClock::ToLocal(TimePoint time) {
    const std::time_t t = static_cast<std::time_t>(time.time_since_epoch().count());
    std::tm tm{};
    localtime_r(&t, &tm);
    using namespace std::chrono;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    const local_days date{year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                          day{static_cast<unsigned>(tm.tm_mday)}};
    return date + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

WallClock::TimePoint WallClock::FromLocal(std::chrono::local_seconds local) {
    using namespace std::chrono;
    // Rounding down rather than towards zero puts a time before 1970 on its own day, with a time
    // of day that is not negative.
    const local_days day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{local - day};
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    tm.tm_hour = static_cast<int>(time.hours().count());
    tm.tm_min = static_cast<int>(time.minutes().count());
    tm.tm_sec = static_cast<int>(time.seconds().count());
    // -1 leaves it to mktime to work out whether daylight saving applies at that date.
    tm.tm_isdst = -1;
    return TimePoint{seconds{static_cast<long long>(std::mktime(&tm))}};
}

}  // namespace engine
