#pragma once
// Runs a shell command and returns what it wrote to stdout (and stderr, when the command redirects it).

#include <array>
#include <cstdio>
#include <string>

inline std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}
