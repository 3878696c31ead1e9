// scripts/setup as a fresh machine meets it while another install holds the package lock. The package
// tools are stand-ins written by the test, so apt and dpkg on this machine are never touched.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// What a run of the script left: its exit status, or -1 if it did not exit normally, and its
// output and error streams merged into one text.
struct Result {
    int status;
    std::string output;
};

class SetupScript : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folders.
    fs::path dir = fs::path(testing::TempDir()) / ("setup_script_" + std::to_string(getpid()));

    SetupScript() {
        fs::create_directories(dir);
        // Every package reads as missing.
        writeTool("dpkg-query", "exit 1\n");
    }
    ~SetupScript() override { fs::remove_all(dir); }

    // Writes an executable shell script. The temporary stream closes at the end of its statement,
    // so the file is complete before it is made executable and run.
    void writeTool(const std::string& name, const std::string& body) {
        const fs::path path = dir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
    }
    // An apt-get that finds the lock held for its first `lockedCalls` calls, then records its arguments.
    void writeAptGet(int lockedCalls, const std::string& otherwise = "") {
        // The file "calls" holds the number of calls so far, and a missing file counts as 0. With
        // lockedCalls = 3, the calls that read 0, 1 and 2 fail with status 100, and the fourth
        // runs `otherwise` and appends its arguments to "ran".
        writeTool("apt-get", "n=$(cat '" + (dir / "calls").string() + "' 2>/dev/null || echo 0)\n" +
                                 "echo $((n + 1)) > '" + (dir / "calls").string() + "'\n" +
                                 "if [ \"$n\" -lt " + std::to_string(lockedCalls) + " ]; then\n" +
                                 "  echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by "
                                 "process 4242 (apt-get)' >&2\n"
                                 "  exit 100\nfi\n" +
                                 otherwise + "echo \"$*\" >> '" + (dir / "ran").string() + "'\n");
    }
    Result run(int waitSeconds = 300) {
        const std::string command = "env VELORATH_APT_GET='" + (dir / "apt-get").string() +
                                    "' VELORATH_DPKG_QUERY='" + (dir / "dpkg-query").string() +
                                    "' VELORATH_SUDO= VELORATH_LOCK_POLL_SECONDS=0 " +
                                    "VELORATH_LOCK_WAIT_SECONDS=" + std::to_string(waitSeconds) + " bash '" +
                                    VELORATH_SOURCE_DIR + "/scripts/setup' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        std::array<char, 4096> buffer;
        // fread returns 0 at the end of the stream, which ends the loop.
        while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
            output.append(buffer.data(), n);
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }
    // The arguments of the calls that got past the lock, one call per line. If there were none,
    // the file is missing and the result is empty.
    std::string ran() const {
        std::ifstream in(dir / "ran");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace

TEST_F(SetupScript, WaitsForAnotherInstallToReleaseTheLockAndSaysSo) {
    writeAptGet(3);
    const Result r = run();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(
        r.output.find("setup: another package install is running; waiting for it to finish (up to 300 s)"),
        std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Could not get lock"), std::string::npos) << "the lock error is not shown";
    EXPECT_TRUE(ran().starts_with("update -qq\ninstall -y -qq --no-install-recommends cmake ")) << ran();
}

TEST_F(SetupScript, GivesUpOnALockThatStaysHeldAndPassesOtherErrorsOn) {
    // Far more locked calls than the short wait is expected to use up, so the lock stays held. The
    // script then ends with apt-get's own status, 100.
    writeAptGet(1000);
    Result r = run(4);
    EXPECT_EQ(r.status, 100);
    EXPECT_NE(r.output.find("Could not get lock"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("setup: gave up waiting for the other package install after 4 s"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(ran(), "");

    fs::remove(dir / "calls");
    // No call meets the lock here, and `otherwise` exits before anything is recorded. The status
    // is 100 again, as for a held lock, so only the message tells the two errors apart. This one
    // must be shown at once, without waiting.
    writeAptGet(0, "echo 'E: Unable to locate package cmake' >&2; exit 100\n");
    r = run();
    EXPECT_EQ(r.status, 100);
    EXPECT_NE(r.output.find("E: Unable to locate package cmake"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("waiting"), std::string::npos) << r.output;
}
