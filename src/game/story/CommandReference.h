#pragma once
// The script format as its authors read it, made from the command registry so that it always says what
// the loader reads: a reference in Markdown (every kind, its fields, their types, defaults and meanings,
// whether it ends its row and whether fast-forward replays it) and a JSON Schema (draft 2020-12) that
// editors check scripts against as they are typed. `velorath commands` and `velorath schema` print them;
// docs/script-format.md is the reference as committed.

#include <string>

std::string CommandReferenceMarkdown();
std::string ScriptJsonSchema();
