/*
 * Checks which JSON values the two readers accept as a 32-bit integer or as a flag; others must
 * give an empty optional, not a rounded, clamped or half-parsed value.
 */
#include "game/account/RecordJson.h"

#include <gtest/gtest.h>

#include <limits>

using nlohmann::json;

namespace {

TEST(RecordJson, Int32AcceptsWholeNumbersAndPlainDecimalStringsInRange) {
    struct Case {
        json value;
        std::optional<std::int32_t> expected;
    };
    // 2147483647 is the last value that fits; one more is refused as an integer, a string and a
    // double alike. 3.0 passes because nothing is lost, and "12abc" fails despite its leading
    // digits.
    const Case cases[] = {
        {12, 12},
        {-3, -3},
        {2147483647, 2147483647},
        {-2147483648LL, std::numeric_limits<std::int32_t>::min()},
        {2147483648LL, std::nullopt},
        {json(std::uint64_t{18446744073709551615ULL}), std::nullopt},
        {"12", 12},
        {"-3", -3},
        {"007", 7},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+4", std::nullopt},
        {" 4", std::nullopt},
        {"4 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12abc", std::nullopt},
        {3.0, 3},
        {-12.0, -12},
        {2.5, std::nullopt},
        {2147483648.0, std::nullopt},
        {1e300, std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {json::array({1}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordjson::ReadInt32(c.value), c.expected) << c.value.dump();
}

TEST(RecordJson, BoolAcceptsFlagsZeroOrOneAndTheirNames) {
    struct Case {
        json value;
        std::optional<bool> expected;
    };
    // An expected {} is an empty optional, so the value must be refused. Names count in lower case
    // only, and numbers other than 0 and 1 are not taken as true.
    const Case cases[] = {
        {true, true},   {false, false},   {1, true},     {0, false},   {"1", true}, {"0", false},
        {"true", true}, {"false", false}, {1.0, true},   {0.0, false}, {2, {}},     {-1, {}},
        {"True", {}},   {"", {}},         {nullptr, {}}, {0.5, {}},    {"yes", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordjson::ReadBool(c.value), c.expected) << c.value.dump();
}

}  // namespace
