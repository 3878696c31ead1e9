/*
 * Turns a date-time text into UTC seconds in one pass from left to right: a small cursor reads
 * each part, the ranges are checked, and the calendar arithmetic runs last, on values known to be
 * valid. The cursor does not step back after a failed number, so a mismatch there ends the parse
 * with nothing.
 */
#include "engine/UtcDateTime.h"

#include <cctype>

namespace engine {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so a leap day falls at the end of its year and needs no
    // special case. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day 306: 4 * 146097
    // + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates toward zero, so the shift by 399 puts January of year 0 (y = -1) in era
    // -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` indexes the table and must be 1 to 12; the parser tests the month first in the same
    // condition.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}
    bool AtEnd() const { return at >= text.size(); }
    // The '\0' past the end matches no digit or expected character, which spares the readers a
    // bounds check.
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    bool Take(char c) {
        if (Peek() != c)
            return false;
        ++at;
        return true;
    }
    // Exactly `digits` decimal digits.
    bool Number(int digits, int& out) {
        out = 0;
        for (int i = 0; i < digits; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(Peek())))
                return false;
            out = out * 10 + (text[at++] - '0');
        }
        return true;
    }
    void SkipDigits() {
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            ++at;
    }

private:
    std::string_view text;
    std::size_t at = 0;
};

}  // namespace

std::optional<std::int64_t> ParseUtcDateTime(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    Reader r(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!r.Number(4, year))
        return std::nullopt;
    const char separator = r.Peek();
    // Both separators must be the same character: 2026-12/24 gives nothing.
    if ((separator != '-' && separator != '/') || !r.Take(separator) || !r.Number(2, month) ||
        !r.Take(separator) || !r.Number(2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month))
        return std::nullopt;
    if (r.Take('T') || r.Take(' ')) {
        if (!r.Number(2, hour) || !r.Take(':') || !r.Number(2, minute))
            return std::nullopt;
        if (r.Take(':')) {
            if (!r.Number(2, second))
                return std::nullopt;
            // The fraction is dropped, not rounded: 59.9 counts as 59.
            if (r.Take('.') || r.Take(','))
                r.SkipDigits();
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }
    int offsetSeconds = 0;
    if (!r.Take('Z')) {
        const char sign = r.Peek();
        if (sign == '+' || sign == '-') {
            r.Take(sign);
            int offsetHours = 0, offsetMinutes = 0;
            if (!r.Number(2, offsetHours))
                return std::nullopt;
            r.Take(':');
            if (!r.Number(2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            // A '+' offset is ahead of UTC, hence the subtraction below: 18:30 at +02:00 is 16:30
            // UTC.
            offsetSeconds = (sign == '+' ? 1 : -1) * (offsetHours * 3600 + offsetMinutes * 60);
        }
    }
    if (!r.AtEnd())
        return std::nullopt;
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second - offsetSeconds;
}

}  // namespace engine
