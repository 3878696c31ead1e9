// The velorath command: `velorath run SCRIPT.json [options]` plays a script headless and prints its
// transcript; `velorath preview SCRIPT.json [options]` plays it in a window; `velorath bundle` packs
// content archives and `velorath lint` checks content; `velorath commands` and `velorath schema` print
// the reference and the JSON Schema of the script format.

#include <iostream>
#include <string>
#include <vector>

#include "app/ContentTool.h"
#include "app/NotificationsCommand.h"
#include "app/PlayCommand.h"
#include "app/PreviewCommand.h"
#include "app/ReferenceCommands.h"
#include "app/RunCommand.h"
#include "engine/Settings.h"

namespace {

const char* kUsage =
    "usage: velorath COMMAND [options]\n"
    "\n"
    "  run SCRIPT.json       play a script headless and print the transcript of what happens\n"
    "  preview SCRIPT.json   play a script in a window\n"
    "  play --server URL     play the whole game in a window\n"
    "  lint PATH             check a script, a folder of scripts or a content source tree\n"
    "  bundle SRC OUT ...    pack a content source tree into content archives\n"
    "  commands              print the reference of every script command kind\n"
    "  schema                print the JSON Schema of the script format\n"
    "  notifications         list the scheduled notifications, or send the game a push message\n"
    "\n"
    "velorath COMMAND --help prints the options of a command; velorath --version the version.\n";

}  // namespace

int main(int argc, char** argv) {
    // The transcript is written line by line; the streams need not keep in step with C's.
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "velorath " << engine::Settings::Current().GetString("APP_VERSION", "unknown") << "\n";
        return 0;
    }
    args.erase(args.begin());
    if (command == "run")
        return RunCommand(args, std::cout, std::cerr);
    if (command == "preview")
        return PreviewCommand(args, std::cout, std::cerr);
    if (command == "play")
        return PlayCommand(args, std::cout, std::cerr);
    if (command == "bundle")
        return BundleCommand(args, std::cout, std::cerr);
    if (command == "lint")
        return LintCommand(args, std::cout, std::cerr);
    if (command == "commands")
        return CommandsCommand(args, std::cout, std::cerr);
    if (command == "schema")
        return SchemaCommand(args, std::cout, std::cerr);
    if (command == "notifications")
        return NotificationsCommand(args, std::cout, std::cerr);
    std::cerr << "velorath: unknown command '" << command << "'\n" << kUsage;
    return 2;
}
