// velorath-server as an operator starts it: what it says on stderr about the options it was not given.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandOutput.h"

namespace fs = std::filesystem;

namespace {

const std::string kServer = std::string(VELORATH_BUILD_DIR) + "/devserver/velorath-server";
const std::string kNoCatalogue = "velorath-server: no --catalog: the book list is empty";
const std::string kNoContent = "velorath-server: no --content: no content archive is served";

// Starts the server, reads its first line, stops it with SIGTERM and returns everything it wrote. The
// server holds SIGTERM until it is up and has said all it says at its start, so nothing is cut short.
std::string startAndStop(const fs::path& scratch, const std::string& options) {
    const fs::path script = scratch / "serve.sh";
    std::ofstream(script) << "coproc S { exec '" << kServer << "' --port 0 --db '"
                          << (scratch / "game.db").string() << "' " << options << " 2>&1; }\n"
                          << "read -r first <&\"${S[0]}\"; echo \"$first\"; pid=$S_PID; kill -TERM $pid\n"
                          << "cat <&\"${S[0]}\"; wait $pid; echo \"exit $?\"\n";
    return CommandOutput("bash '" + script.string() + "'");
}

}  // namespace

TEST(ServerCommand, SaysWhenItServesNoCatalogueOrNoContent) {
    const fs::path scratch = fs::path(testing::TempDir()) / ("server_command_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string book = std::string("--content '") + VELORATH_DEMO_BUNDLES + "'";
    const std::string catalogue = std::string("--catalog '") + VELORATH_DEMO_CATALOG + "'";
    struct Case {
        std::string options;
        bool catalogueNote;
        bool contentNote;
    };
    for (const Case& c : std::vector<Case>{
             {"", true, true},
             {book, true, false},
             {catalogue, false, true},
             {book + " " + catalogue, false, false},
         }) {
        SCOPED_TRACE(c.options);
        fs::remove(scratch / "game.db");
        const std::string output = startAndStop(scratch, c.options);
        // The address stays the first line, for scripts that read it.
        EXPECT_TRUE(output.starts_with("velorath-server listening on http://127.0.0.1:")) << output;
        EXPECT_EQ(output.find(kNoCatalogue) != std::string::npos, c.catalogueNote) << output;
        EXPECT_EQ(output.find(kNoContent) != std::string::npos, c.contentNote) << output;
        EXPECT_TRUE(output.ends_with("exit 0\n")) << output;
    }
    fs::remove_all(scratch);
}
