/*
 * Checks the preview command both as a program and as a function. Runs that must draw go through
 * the real binary in a child process, since the dummy SDL drivers are set only in the child's
 * environment; runs that must be refused call PreviewCommand in this process and look at its
 * return value and error stream. A drawing run writes a PNG, which the test loads back to count
 * pixels or compare bytes, while the runs with a memory limit are judged by their exit status and
 * captured standard error. Work files lie under gtest's temporary folder in names that carry the
 * process id, so test processes running side by side keep apart.
 */
#include "app/PreviewCommand.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
    // The arguments are pasted in as shell text, so one string can carry the script and all its
    // options.
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " +
        std::string(VELORATH_BINARY) + " preview " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Exit codes lie between 0 and 255, so -1 for an end that was no normal exit can't be mistaken
    // for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps the bytes as they are, which the PNG comparison needs. A file that can't be
// opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PreviewCommand, ScreenshotIsTheWindowSizeShowsTheSceneAndIsTheSameEveryRun) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("preview_smoke_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path first = dir / "first.png", second = dir / "second.png";
    // A picture left by an earlier process with the same id must not pass for this run's output.
    std::filesystem::remove(first);
    // The string ends after the option's name, so the two runs differ only in the path that is
    // added to it.
    const std::string args = kScripts + "three_rows.json --size 640x360 --at 2 --tap-every 1 --screenshot ";
    ASSERT_EQ(runPreview(args + first.string()), 0);

    SDL_Surface* shot = IMG_Load(first.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 360);
    // One known format makes each pixel a single 32-bit value, whatever layout the PNG was loaded
    // in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(rgba, nullptr);
    std::uint32_t firstPixel = static_cast<const std::uint32_t*>(rgba->pixels)[0];
    // Counts the pixels that differ from the top left one; a picture of a single colour gives 0.
    int differing = 0;
    for (int y = 0; y < rgba->h; ++y) {
        // The pitch is in bytes and may be larger than the width times four, so rows are stepped
        // over through a byte pointer.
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
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the preview reads it.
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
    // Times 3/2, the bounds are 240 to 840 down and 259.5 to 1660.5 across on the canvas.
    for (int y = 160; y < 560; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                                           y * rgba->pitch);
        for (int x = 173; x < 1107; ++x) {
            // The mask drops the alpha byte, leaving only full white to count. A black layer of
            // 0.7 over white text would leave about 0.3 x 255 = 76 in each channel, so such text
            // would count nothing here.
            white += (row[x] & 0xffffff) == 0xffffff ? 1 : 0;
            // Blue is the lowest byte of ARGB8888. Its peak goes into the failure message, to tell
            // dimmed text from text that isn't there.
            brightest = std::max(brightest, row[x] & 0xff);
        }
    }
    EXPECT_GT(white, 50) << "the brightest blue in the text is " << brightest;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    std::filesystem::remove_all(dir);
}

// The cases cover an empty list, --at without a screenshot, a time that is no number, a size
// without a height, a zero interval, an unknown option and a script that doesn't exist.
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
    // Each message is compared as a prefix, so it may stop early, as the second one does before
    // the frame's length. The 0.0166667 is 1/60 printed to six significant digits.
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

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by this macro, Clang through __has_feature. That query sits in an
// #if of its own because a compiler without __has_feature could not parse it as part of the #elif
// above.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs the preview binary itself (no shell between) with at most `memoryLimitMb` of allocations, and
// returns its exit status and its standard error. The limit is the kernel's on the process's data (a
// malloc past it fails) or, under the address sanitizer, whose shadow memory the kernel would count,
// the sanitizer's own on any one allocation (one past it aborts the run).
struct Spawned {
    // Stays -1 when the fork or the wait fails, and is -1 too when a signal ended the run.
    int status = -1;
    std::string err;
};

Spawned spawnPreview(const std::vector<std::string>& arguments, long memoryLimitMb) {
    // Owns the text that argv points into. The pointers are taken only once the list is complete,
    // since a later insertion could move the strings and leave them dangling.
    std::vector<std::string> args = {VELORATH_BINARY, "preview"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // execve finds the end of the list by this null pointer; envp gets one for the same reason.
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                    "SDL_AUDIODRIVER=dummy"};
    // The limit and the caller's own sanitizer options are joined with a colon into one entry, so
    // the variable doesn't appear twice in the new environment. The 13 below is the length of
    // "ASAN_OPTIONS=".
    std::string asan = "ASAN_OPTIONS=max_allocation_size_mb=" + std::to_string(memoryLimitMb);
    // Inherited SDL_ variables are left out, so a developer's own settings can't compete with the
    // three drivers chosen above. The rest of the environment is passed on.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("ASAN_OPTIONS="))
            asan += ":" + std::string(entry.substr(13));
        else if (!entry.starts_with("SDL_"))
            env.emplace_back(entry);
    }
    env.push_back(asan);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Worked out before the fork, because getpid in the child would give another number and the
    // parent would then look for a different file.
    const std::string errPath = testing::TempDir() + "preview_err_" + std::to_string(getpid());
    const pid_t pid = fork();
    // Strings and pointer lists are ready by now, so the child only has to redirect its output,
    // set its limit and start the program.
    if (pid == 0) {
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // Set in the child, the limit leaves the test process alone, and it stays in force across
        // execve. Shifting by 20 turns megabytes into bytes: 100 becomes 104857600.
        if (!kAddressSanitizer) {
            const rlimit limit{static_cast<rlim_t>(memoryLimitMb) << 20, static_cast<rlim_t>(memoryLimitMb)
                                                                             << 20};
            setrlimit(RLIMIT_DATA, &limit);
        }
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. _exit skips the exit handlers and stream buffers copied
        // from the parent, which would otherwise run or be written twice; 127 is the shell's code
        // for a command it can't find.
        _exit(127);
    }
    Spawned result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after the wait, when the child has written all it will.
    result.err = readFile(errPath);
    std::filesystem::remove(errPath);
    return result;
}

// A picture's header is read before anything is decoded: a 68-byte file that claims 65535 x 65535
// pixels, and a real picture a pixel wider than the limit, are each refused with one warning, and the
// run stays within 100 MB of memory.
TEST(PreviewCommand, PicturesClaimingTooManyPixelsAreRefusedBeforeAnyIsAllocated) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("preview_bombs_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // PNG stores its integers with the highest byte first: 65535 becomes 00 00 FF FF.
        auto be32 = [](std::uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
        };
        // The explicit lengths keep the zero bytes, at which a plain C string would end.
        std::string bomb = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(65535) +
                           be32(65535) + std::string("\x08\x06\0\0\0", 5) + be32(0);
        bomb += be32(11) + "IDAT" + std::string("\x78\x9c\x62\x00\x00\x00\x00\x00\x00\x00\x00", 11) + be32(0);
        bomb += be32(0) + "IEND" + be32(0);
        std::ofstream(dir / "bomb.png", std::ios::binary) << bomb;
        // The signature takes 8 bytes and the three chunks 25, 23 and 12, each counting 12 bytes
        // of length, name and checksum besides its data.
        EXPECT_EQ(bomb.size(), 68u);
        // One width on each side of the limit. At one pixel high even the wider strip needs only
        // 8193 x 4 = 32772 bytes, so its side, not its memory, must be what gets it refused.
        for (int width : {8192, 8193}) {
            SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, width, 1, 32, SDL_PIXELFORMAT_RGBA32);
            ASSERT_NE(strip, nullptr);
            SDL_FillRect(strip, nullptr, 0xffffffff);
            ASSERT_EQ(IMG_SavePNG(strip, (dir / ("strip" + std::to_string(width) + ".png")).string().c_str()),
                      0);
            SDL_FreeSurface(strip);
        }
    }
    struct Case {
        const char* picture;
        // Null when the picture must be accepted without a warning.
        const char* warning;
    };
    const Case cases[] = {
        {"bomb", "is not shown: it is 65535 x 65535 pixels, more than 8192 a side"},
        {"strip8193", "is not shown: it is 8193 x 1 pixels, more than 8192 a side"},
        {"strip8192", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Every case writes the same script anew with its own picture name; opening the stream
        // empties the old text.
        std::ofstream(dir / "bomb.json") << R"({"id": "bomb", "commandBlocks": [{"ID": 1, "commands": [)"
                                            R"({"type": "ChangeBackgroundImageCommand", "image": ")"
                                         << c.picture << R"("}, {"type": "LineEndCommand"}]}]})";
        // Decoded at four bytes a pixel, the claimed picture would need about 17 GB against the
        // 100 MB allowed. The status must still be 0, as a refused picture doesn't fail the run.
        const Spawned run = spawnPreview(
            {(dir / "bomb.json").string(), "--size", "320x180", "--screenshot", (dir / "shot.png").string()},
            100);
        EXPECT_EQ(run.status, 0) << run.err;
        // Holds the picture's full path, so for the accepted strip a renderer message that starts
        // this way is a failure whatever reason it gives.
        const std::string shown =
            "Renderer: picture '" + (dir / (std::string(c.picture) + ".png")).string() + "' ";
        if (c.warning) {
            EXPECT_NE(run.err.find(shown + c.warning), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err.find(shown), std::string::npos) << run.err;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(PreviewCommand, AFrameRateBelowOneWarnsAndPlaysAtTheDefault) {
    engine::Settings settings;
    settings.Set("TARGET_FRAME_RATE", 0);
    // PreviewCommand takes no settings as an argument; it sees the rate through the process-wide
    // current settings.
    engine::Settings::SetCurrent(settings);
    // Must exist before the command runs, or the warning would be gone by the time it is looked
    // for.
    engine::LogCapture log;
    std::ostringstream out, err;
    // A tap every 1/100 s is less than a frame at the default 60 frames a second: refused, before any
    // window opens.
    EXPECT_EQ(PreviewCommand({kScripts + "three_rows.json", "--tap-every", "0.01"}, out, err), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Setting TARGET_FRAME_RATE must be at least 1, not 0; using 60"));
    EXPECT_NE(err.str().find("--tap-every must be at least one frame (0.0166667 s)"), std::string::npos)
        << err.str();
    // Puts the defaults back, because the current settings outlive this test and the rate of 0
    // would reach later ones.
    engine::Settings::SetCurrent(engine::Settings());
}

}  // namespace
