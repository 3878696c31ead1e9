#pragma once
// Numbers as the game's texts and log lines show them: a float in its default text form, up to seven
// significant digits without trailing zeros ("33.33334", "50", "1E-05").

#include <string>

std::string FloatText(float value);
