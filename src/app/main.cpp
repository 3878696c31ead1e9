// The velorath command: `velorath run SCRIPT.json [options]` plays a script headless and prints its
// transcript; `velorath preview SCRIPT.json [options]` plays it in a window; `velorath bundle` packs
// content archives and `velorath lint` checks content.

#include <iostream>
#include <string>
#include <vector>

#include "app/ContentTool.h"
#include "app/PreviewCommand.h"
#include "app/RunCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cerr << "usage: velorath run SCRIPT.json [options]\n"
                     "       velorath preview SCRIPT.json [options]\n"
                     "       velorath bundle SRC OUT --platform PLATFORM --version VERSION\n"
                     "       velorath lint PATH\n";
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "run")
        return RunCommand(args, std::cout, std::cerr);
    if (command == "preview")
        return PreviewCommand(args, std::cout, std::cerr);
    if (command == "bundle")
        return BundleCommand(args, std::cout, std::cerr);
    if (command == "lint")
        return LintCommand(args, std::cout, std::cerr);
    std::cerr << "velorath: unknown command '" << command << "'\n";
    return 2;
}
