// The conventions of the velorath command line, on the real binary: usage on stdout and status 0 when
// asked for, on stderr and status 2 for a mistake; the version; every subcommand's --help.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

struct Ran {
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::array<char, 4096> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f))
            text.append(buffer.data(), n);
        std::fclose(f);
    }
    return text;
}

Ran velorath(const std::string& arguments) {
    // One file per test: ctest runs tests side by side.
    const std::string err = testing::TempDir() + "velorath_cli_" +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(getpid()) + ".txt";
    const std::string command = std::string(VELORATH_BINARY) + " " + arguments + " 2>" + err;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    const int status = pclose(pipe);
    Ran ran{WEXITSTATUS(status), out, slurp(err)};
    std::remove(err.c_str());
    return ran;
}

}  // namespace

TEST(CommandLine, HelpAndVersionGoToStdoutAndMistakesToStderr) {
    for (const char* help : {"--help", "-h", "help"}) {
        SCOPED_TRACE(help);
        Ran ran = velorath(help);
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.out.rfind("usage: velorath COMMAND", 0), 0u);
        EXPECT_EQ(ran.err, "");
    }
    Ran version = velorath("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "velorath 1.0.0\n");

    Ran unknown = velorath("frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.rfind("velorath: unknown command 'frobnicate'\nusage: velorath COMMAND", 0), 0u);

    Ran nothing = velorath("");
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.err.rfind("usage: velorath COMMAND", 0), 0u);
}

TEST(CommandLine, EverySubcommandPrintsItsUsage) {
    for (const char* command : {"run", "preview", "lint", "bundle", "commands", "schema"}) {
        SCOPED_TRACE(command);
        // --help wins wherever it stands, even among arguments that are wrong.
        Ran ran = velorath(std::string(command) + " --help");
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.out.rfind(std::string("usage: velorath ") + command, 0), 0u) << ran.out;
        EXPECT_EQ(ran.err, "");
    }
    Ran amid = velorath("run no_such.json --frobnicate --help");
    EXPECT_EQ(amid.status, 0);
    EXPECT_EQ(amid.out.rfind("usage: velorath run", 0), 0u);
}
