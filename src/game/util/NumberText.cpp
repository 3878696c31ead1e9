/*
 * Names NaN and the infinities itself and leaves all other values to snprintf.
 */
#include "game/util/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdio>

std::string FloatText(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    std::string text = buffer;
    // Only the exponent letter can change: 12345678 prints as 1.234568e+07 and becomes
    // 1.234568E+07.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
