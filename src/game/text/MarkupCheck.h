#pragma once
// Finds the markup mistakes in a line of dialogue text that play passes over without saying where: a
// '<' without its '>' (the rest of the line then shows as it is, after a bare "Syntax Error" line) and
// the label's own tags (b, i, u, s, color, size, alpha) left open, which colour or embolden the rest of
// the line. It reads text only; the lint rules of the dialogue commands report what it finds.

#include <string>
#include <string_view>
#include <vector>

class LintContext;

std::vector<std::string> CheckMarkup(std::string_view text);
// Reports what CheckMarkup finds as warnings at a field of the command being linted.
void LintMarkup(LintContext& lint, std::string_view text, std::string_view field);
