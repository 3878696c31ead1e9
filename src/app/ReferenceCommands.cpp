/*
 * Prints a generated text about the script format. Both commands go through printOrRefuse, which
 * answers a lone --help or -h with the usage, refuses other arguments with status 2, and otherwise
 * writes the text and returns 0.
 */
#include "app/ReferenceCommands.h"

#include <ostream>

#include "game/story/CommandReference.h"

namespace {

// Both take no arguments but --help; anything else is a mistake worth saying.
int printOrRefuse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const char* name, const char* usage, const std::string& text) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage;
        return 0;
    }
    if (!args.empty()) {
        err << "velorath " << name << ": it takes no arguments, not '" << args[0] << "'\n" << usage;
        return 2;
    }
    out << text;
    return 0;
}

}  // namespace

int CommandsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The text is an argument and so is built before printOrRefuse looks at args. With arguments
    // present it would not be printed, so an empty string is passed instead.
    return printOrRefuse(
        args, out, err, "commands",
        "usage: velorath commands   (prints the reference of every command kind, in Markdown)\n",
        args.empty() ? CommandReferenceMarkdown() : std::string());
}

int SchemaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return printOrRefuse(args, out, err, "schema",
                         "usage: velorath schema   (prints the JSON Schema of scripts, draft 2020-12)\n",
                         args.empty() ? ScriptJsonSchema() : std::string());
}
