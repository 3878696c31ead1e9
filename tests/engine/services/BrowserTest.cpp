// Opening web pages: the address reaches the browser program as one argument, untouched by any shell.

#include "engine/services/Browser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

// Gives the tests a folder named after the process and restores PATH afterwards, because they
// decide through PATH which xdg-open can be found.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("browser_" + std::to_string(getpid()));
        fs::create_directories(folder);
        const char* path = std::getenv("PATH");
        // getenv may return null, which a std::string cannot be built from.
        savedPath = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(folder);
    }
    // A stand-in xdg-open that writes each argument on a line into a pipe the test reads.
    fs::path fakeOpener() {
        const fs::path fifo = folder / "args";
        // The pipe has to exist before the script runs; otherwise the shell's redirection would
        // create an ordinary file there.
        mkfifo(fifo.c_str(), 0600);
        const fs::path script = folder / "xdg-open";
        // The redirection covers the whole loop, so the pipe is opened once and closes only after
        // the last argument is written.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << fifo.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        // The folder goes first so that this xdg-open is found before an installed one.
        setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
        return fifo;
    }
    // What the opener wrote, read until it closes the pipe (a generous guard in case it never runs).
    static std::string readAll(const fs::path& fifo) {
        // Without O_NONBLOCK this open would wait for a writer, and hang the test if the opener
        // never ran.
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        std::string out;
        bool writerSeen = false;
        char buffer[256];
        pollfd p{fd, POLLIN, 0};
        // The 10 seconds apply to each wait, not to the whole read; a timeout ends the loop with
        // whatever has arrived.
        while (poll(&p, 1, 10000) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
                writerSeen = true;
            } else if (n == 0 && writerSeen) {
                // A read of zero bytes before any data can mean that no writer has opened the pipe
                // yet, so it counts as the end only after something was read.
                break;
            }
        }
        close(fd);
        return out;
    }

    engine::Harness harness;
    fs::path folder;
    std::string savedPath;
};

TEST_F(BrowserTest, TheAddressReachesXdgOpenAsOneLiteralArgument) {
    const fs::path fifo = fakeOpener();
    const std::string url = "https://example.test/help?a=1&b=$(touch pwned);echo `id` 'x'";
    EXPECT_EQ(engine::Browser::OpenURL(url), engine::Browser::Result::Opened);
    // A second argument would add another line and a shell would change the text, so equality with
    // one trailing newline shows a single unchanged argument.
    EXPECT_EQ(readAll(fifo), url + "\n");
    // The path is relative because the touch in the address, if run, would create its file in the
    // working directory.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(BrowserTest, WithoutABrowserTheAddressIsLoggedAndOtherSchemesAreRefused) {
    // PATH is reduced to the fixture's folder, which holds no xdg-open in this test.
    setenv("PATH", folder.c_str(), 1);
    engine::LogCapture log;
    EXPECT_EQ(engine::Browser::OpenURL("https://example.test/eula"), engine::Browser::Result::Logged);
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Info, "https://example.test/eula"));

    std::vector<std::string> opened;
    engine::Browser::SetOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    for (const char* bad : {"file:///etc/passwd", "--help", "", "javascript:alert(1)"})
        EXPECT_EQ(engine::Browser::OpenURL(bad), engine::Browser::Result::Refused) << bad;
    // Refused addresses never got as far as the opener, which would have recorded them.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(engine::Browser::OpenURL("http://127.0.0.1:8080/help"), engine::Browser::Result::Opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:8080/help"}));
}

}  // namespace
