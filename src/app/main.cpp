// The velorath command: `velorath run SCRIPT.json [options]` plays a script headless and prints its
// transcript; `velorath preview SCRIPT.json [options]` plays it in a window.

#include <iostream>
#include <string>
#include <vector>

#include "app/PreviewCommand.h"
#include "app/RunCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cerr << "usage: velorath run SCRIPT.json [options]\n"
                     "       velorath preview SCRIPT.json [options]\n";
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "run")
        return RunCommand(args, std::cout, std::cerr);
    if (command == "preview")
        return PreviewCommand(args, std::cout, std::cerr);
    std::cerr << "velorath: unknown command '" << command << "'\n";
    return 2;
}
