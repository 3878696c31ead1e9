#pragma once
// `velorath commands` prints the reference of the script format (docs/script-format.md is its output,
// committed) and `velorath schema` its JSON Schema, both made from the command registry.

#include <iosfwd>
#include <string>
#include <vector>

int CommandsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int SchemaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
