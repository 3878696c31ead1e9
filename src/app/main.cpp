// The velorath command: `velorath run SCRIPT.json [options]` plays a script headless and prints its
// transcript.

#include <iostream>
#include <string>
#include <vector>

#include "app/RunCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cerr << "usage: velorath run SCRIPT.json [options]\n";
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "run")
        return RunCommand(args, std::cout, std::cerr);
    std::cerr << "velorath: unknown command '" << command << "'\n";
    return 2;
}
