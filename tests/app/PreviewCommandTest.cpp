#include "app/PreviewCommand.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

const std::string kScripts = std::string(VELORATH_TEST_DATA) + "/scripts/";

// SDL's dummy video driver keeps the window in memory and draws it with the software renderer, so no
// display (and no GL library) is needed; the dummy audio driver needs no sound card.
int runPreview(const std::string& arguments) {
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " +
        std::string(VELORATH_BINARY) + " preview " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PreviewCommand, ScreenshotIsTheWindowSizeShowsTheSceneAndIsTheSameEveryRun) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("preview_smoke_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path first = dir / "first.png", second = dir / "second.png";
    std::filesystem::remove(first);
    const std::string args = kScripts + "three_rows.json --size 640x360 --at 2 --tap-every 1 --screenshot ";
    ASSERT_EQ(runPreview(args + first.string()), 0);

    SDL_Surface* shot = IMG_Load(first.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 360);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(rgba, nullptr);
    std::uint32_t firstPixel = static_cast<const std::uint32_t*>(rgba->pixels)[0];
    int differing = 0;
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                                           y * rgba->pitch);
        for (int x = 0; x < rgba->w; ++x)
            differing += row[x] != firstPixel ? 1 : 0;
    }
    EXPECT_GT(differing, 100) << "the screenshot is blank";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    // A fixed frame time makes the frame at a game time the same, pixel for pixel.
    ASSERT_EQ(runPreview(args + second.string()), 0);
    EXPECT_EQ(readFile(first), readFile(second));
}

// The dimmed box is text over a darkened screen: the scene's dim lies under the box, not over its text.
TEST(PreviewCommand, DimmedLineKeepsItsTextColourOverADimmedScene) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("preview_dim_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "dim.json")
        << R"({"id": "dim", "commandBlocks": [{"ID": 1, "commands": [)"
           R"({"type": "DimSceneCommand", "amount": 0.7, "duration": 0, "delay": -1},)"
           R"({"type": "DimmedDialogueBoxCommand", "message": "<dummy>HHHH MMMM</>"}, {"type": "LineEndCommand"}]}]})";
    const std::filesystem::path shotPath = dir / "dim.png";
    ASSERT_EQ(
        runPreview((dir / "dim.json").string() + " --size 1280x720 --at 2 --screenshot " + shotPath.string()),
        0);
    SDL_Surface* shot = IMG_Load(shotPath.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(rgba, nullptr);
    // The box's text rectangle, in window pixels (the canvas is 1920 x 1080 scaled by 2/3).
    int white = 0;
    std::uint32_t brightest = 0;
    for (int y = 160; y < 560; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                                           y * rgba->pitch);
        for (int x = 173; x < 1107; ++x) {
            white += (row[x] & 0xffffff) == 0xffffff ? 1 : 0;
            brightest = std::max(brightest, row[x] & 0xff);
        }
    }
    EXPECT_GT(white, 50) << "the brightest blue in the text is " << brightest;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    std::filesystem::remove_all(dir);
}

TEST(PreviewCommand, BadArgumentsExitWithTwoBeforeAnyWindowOpens) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {kScripts + "three_rows.json", "--at", "2"},
        {kScripts + "three_rows.json", "--screenshot", "x.png", "--at", "soon"},
        {kScripts + "three_rows.json", "--size", "640"},
        {kScripts + "three_rows.json", "--tap-every", "0"},
        {kScripts + "three_rows.json", "--frobnicate"},
        {kScripts + "no_such_script.json", "--screenshot", "x.png"},
    };
    for (auto& args : bad) {
        std::ostringstream out, err;
        EXPECT_EQ(PreviewCommand(args, out, err), 2) << err.str();
    }
    // The playback bounds are the runner's.
    const std::string script = kScripts + "three_rows.json";
    const std::vector<std::pair<std::vector<std::string>, std::string>> outOfBounds = {
        {{script, "--tap-every", "1e-300"}, "--tap-every must be at least one frame (0.0166667 s)"},
        {{script, "--tap-every", "1e-9", "--screenshot", "x.png"}, "--tap-every must be at least one frame"},
        {{script, "--screenshot", "x.png", "--at", "1e9"},
         "--at must be at most 86400 seconds (a day of game time)"},
        {{script, "--skip-to", "99", "--screenshot", "x.png"}, "no row 99 in " + script},
    };
    for (auto& [args, message] : outOfBounds) {
        std::ostringstream out, err;
        EXPECT_EQ(PreviewCommand(args, out, err), 2) << message;
        EXPECT_TRUE(err.str().starts_with("velorath preview: " + message)) << err.str();
    }
}

TEST(PreviewCommand, AFrameRateBelowOneWarnsAndPlaysAtTheDefault) {
    engine::Settings settings;
    settings.Set("TARGET_FRAME_RATE", 0);
    engine::Settings::SetCurrent(settings);
    engine::LogCapture log;
    std::ostringstream out, err;
    // A tap every 1/100 s is less than a frame at the default 60 frames a second: refused, before any
    // window opens.
    EXPECT_EQ(PreviewCommand({kScripts + "three_rows.json", "--tap-every", "0.01"}, out, err), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Setting TARGET_FRAME_RATE must be at least 1, not 0; using 60"));
    EXPECT_NE(err.str().find("--tap-every must be at least one frame (0.0166667 s)"), std::string::npos)
        << err.str();
    engine::Settings::SetCurrent(engine::Settings());
}

}  // namespace
