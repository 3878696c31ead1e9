/*
 * Feeds floats to FloatText and compares the resulting text: whole values carry no decimal point,
 * and long fractions are cut to seven significant digits, so 1/3 reads 0.3333333.
 */
#include "game/util/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberText, FloatsReadAsTheGameShowsThem) {
    const std::pair<float, const char*> cases[] = {
        {50.0f, "50"},
        {47.0f, "47"},
        {1.0f / 3.0f * 100.0f, "33.33334"},
        {0.5f, "0.5"},
        {0.0f, "0"},
        {1.0f / 3.0f, "0.3333333"},
        {0.00001f, "1E-05"},
        {123456789.0f, "1.234568E+08"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(FloatText(value), text) << value;
}
