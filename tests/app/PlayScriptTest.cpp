// scripts/play as a person runs it on a fresh machine: under a real X server (Xvfb), it starts the
// reference server, and the game plays from its title screen through the prologue and the menu to the
// end of book 1's first chapter; once the window is gone, so is the server.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandOutput.h"

namespace {

namespace fs = std::filesystem;

// Processes whose command line mentions `text`.
std::vector<int> processesMentioning(const std::string& text) {
    std::vector<int> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

std::array<int, 3> pixel(SDL_Surface* picture, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// A new player's first session, pressed as the player would: the title screen's start, the agreement,
// no social login, the prologue's download; a tap every two seconds through the prologue with a name and
// the left option; its panel's Continue, the interstitial watched, the rate-us put off; book 1 from the
// menu, its first chapter, and taps through it to its chapter-complete panel.
std::string firstSession() {
    std::string args =
        "--press StartButton@0.5 --answer EULA=Okay --answer 'Facebook Login=No' --answer 'Welcome!=Agree'"
        " --prompt Robin --choose L --press Continue@28 --ads watch --answer 'Rate Us Now=Later'"
        " --press Book1@40 --press bk1_ch1@43 --answer 'Arrival at Lanternreach=Start Chapter'";
    for (int t = 6; t <= 26; t += 2)
        args += " --press TapArea@" + std::to_string(t);
    for (int t = 50; t <= 164; t += 2)
        args += " --press TapArea@" + std::to_string(t);
    return args;
}

TEST(PlayScript, AFirstSessionUnderXvfbReachesTheEndOfChapterOneAndStopsItsServer) {
    if (CommandOutput("command -v xvfb-run").empty())
        GTEST_SKIP()
            << "xvfb-run is not installed (scripts/setup installs xvfb): scripts/play needs a display";
    const fs::path dir = fs::temp_directory_path() / ("velorath-playscript-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string shot = (dir / "chapter-complete.png").string();
    // The player's data and caches in a folder of the test's own, as on a machine that never played.
    // The X client libraries keep allocations until exit; they are not the game's leaks.
    const std::string command =
        "cd " + std::string(VELORATH_SOURCE_DIR) +
        " && env -u VELORATH_PROFILE_STORE_DIR -u VELORATH_CONTENT_CACHE_DIR" +
        " XDG_DATA_HOME=" + (dir / "data").string() + " XDG_CACHE_HOME=" + (dir / "cache").string() +
        " VELORATH_BUILD_DIR=" + VELORATH_BUILD_DIR +
        " ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' "
        "scripts/play --screenshot " +
        shot + " --at 165 " + firstSession() + " >" + (dir / "play.log").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logFile(dir / "play.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("velorath play: saved " + shot), std::string::npos) << log;

    // The server kept the new account in the player's data folder, and is gone with the window.
    EXPECT_TRUE(fs::exists(dir / "data" / "velorath" / "game-server.db"));
    EXPECT_TRUE(processesMentioning((dir / "data").string()).empty());

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1280);
    EXPECT_EQ(picture->h, 720);
    // The chapter-complete panel: the rose Continue at the bottom middle, the white title over a story
    // darkened by the shade.
    const auto button = pixel(picture, 552, 565);
    EXPECT_GT(button[0], button[1] + 60) << button[0] << "," << button[1] << "," << button[2];
    int titleInk = 0;
    for (int x = 420; x < 860; ++x)
        for (int y = 150; y < 200; ++y) {
            const auto p = pixel(picture, x, y);
            titleInk += p[0] + p[1] + p[2] > 700 ? 1 : 0;
        }
    EXPECT_GT(titleInk, 1000);
    const auto corner = pixel(picture, 640, 60);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 200);
    SDL_FreeSurface(picture);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
