// The demo chapter as a player and an author meet it: played headless to its end without a warning,
// and drawn by the preview at three moments. Every run answers the name prompt and picks the left option
// of the choice, as a player must to get on.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <httplib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDemo = std::string(VELORATH_SOURCE_DIR) + "/content/demo/script.json";

std::string runHeadless(const std::string& arguments) {
    const std::string command = std::string(VELORATH_BINARY) + " run " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

struct Shot {
    SDL_Surface* rgba = nullptr;
    ~Shot() {
        if (rgba)
            SDL_FreeSurface(rgba);
    }
    // Window pixel with y down, as the screen shows it.
    SDL_Color At(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        SDL_Color c;
        SDL_GetRGB(p, rgba->format, &c.r, &c.g, &c.b);
        return c;
    }
    // Pixels of a region that differ clearly from its top-left pixel: text and figures, not a flat box.
    int Detail(int x0, int y0, int w, int h) const {
        const SDL_Color base = At(x0, y0);
        int count = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const SDL_Color c = At(x, y);
                count +=
                    std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > 90 ? 1 : 0;
            }
        return count;
    }
};

bool takeShot(double at, const std::filesystem::path& file, Shot& shot, const std::string& source = kDemo) {
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " +
        std::string(VELORATH_BINARY) + " preview " + source +
        " --size 960x540 --tap-every 2 --prompt Robin --choose L --at " + std::to_string(at) +
        " --screenshot " + file.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded)
        return false;
    shot.rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return shot.rgba && shot.rgba->w == 960 && shot.rgba->h == 540;
}

}  // namespace

TEST(DemoChapter, PlaysHeadlessToItsEndWithoutAWarning) {
    const std::string out = runHeadless(kDemo + " --tap-every 2 --prompt Robin --choose L");
    EXPECT_NE(out.find("\"event\": \"ScriptEnd\""), std::string::npos);
    EXPECT_NE(out.find("\"reason\": \"end\""), std::string::npos);
    EXPECT_EQ(out.find("\"level\": \"warning\""), std::string::npos) << out;
    EXPECT_EQ(out.find("\"level\": \"error\""), std::string::npos);
}

// Every tag of the demo's lines is one the text understands: none shows on screen as text, the last
// line ("End of Chapter One") included.
TEST(DemoChapter, NoLineShowsMarkupAsText) {
    const std::string out = runHeadless(
        kDemo + " --tap-every 2 --prompt Robin --choose L --trace-text --user u1 --key PLAYERNAME=Robin");
    ASSERT_NE(out.find("\"event\": \"ScriptEnd\""), std::string::npos);
    std::istringstream lines(out);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("\"visible\": \"");
        if (line.find("\"event\": \"Label\"") == std::string::npos || at == std::string::npos)
            continue;
        last = line.substr(at);
        EXPECT_EQ(last.find_first_of("<>"), std::string::npos) << line;
    }
    EXPECT_EQ(last, "\"visible\": \"End of Chapter One: Lanterns over Lanternreach\"}");
}

TEST(DemoChapter, PreviewShowsTheHarbourAtDuskThenTheRooftopAtNight) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("demo_shots_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Moment {
        double at;
        bool night;  // the rooftop at night, else the harbour at dusk
    };
    for (const Moment m : {Moment{3, false}, Moment{9, false}, Moment{57, true}}) {
        SCOPED_TRACE(m.at);
        Shot shot;
        ASSERT_TRUE(takeShot(m.at, dir / ("demo_" + std::to_string(m.at) + ".png"), shot));
        const SDL_Color sky = shot.At(100, 60);
        if (m.night) {
            EXPECT_GT(sky.b, sky.r + 20);  // a deep blue night sky
            EXPECT_LT(sky.r + sky.g, 120);
        } else {
            EXPECT_GT(sky.r, sky.g);  // a violet dusk sky
            EXPECT_GT(sky.b, sky.g);
        }
        // The line being read shows as text across the dialogue box.
        EXPECT_GT(shot.Detail(60, 400, 800, 80), 400);
    }
    std::filesystem::remove_all(dir);
}

// The choice: both options drawn on their plates over the harbour, with their text.
TEST(DemoChapter, PreviewDrawsTheChoiceWithBothOptions) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("demo_choice_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Shot shot;
    ASSERT_TRUE(takeShot(37, dir / "choice.png", shot));
    // The plates are cream; the text on them differs from it.
    for (const int x : {270, 690}) {
        const SDL_Color plate = shot.At(x, 247);
        EXPECT_GT(plate.r + plate.g + plate.b, 700) << x;
        EXPECT_GT(shot.Detail(x - 150, 262, 300, 26), 150) << x;
    }
    std::filesystem::remove_all(dir);
}

// The intro effect's look comes with the demo content: a light behind the stage and sparkles over it.
TEST(DemoChapter, IntroEffectLightsUpTheStage) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("demo_intro_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::create_directory_symlink(std::string(VELORATH_SOURCE_DIR) + "/content/demo/fx",
                                              dir / "fx");
    auto shoot = [&](bool intro, Shot& shot) {
        const std::string name = intro ? "on" : "off";
        std::ofstream(dir / (name + ".json"))
            << R"({"id": "intro", "commandBlocks": [{"ID": 1, "commands": [)"
               R"({"type": "ParticleEffectCommand", "effectType": "cgIntro", "enable": )"
            << (intro ? "true" : "false") << R"(}, {"type": "LineEndCommand"}]}]})";
        const std::string command =
            "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " +
            std::string(VELORATH_BINARY) + " preview " + (dir / (name + ".json")).string() +
            " --size 960x540 --at 1.5 --screenshot " + (dir / (name + ".png")).string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        SDL_Surface* loaded = IMG_Load((dir / (name + ".png")).string().c_str());
        ASSERT_NE(loaded, nullptr);
        shot.rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    };
    Shot off, on;
    shoot(false, off);
    shoot(true, on);
    ASSERT_TRUE(off.rgba && on.rgba);
    // Without a background the stage is black; the light brightens its middle, warm rather than blue.
    const SDL_Color dark = off.At(480, 200), lit = on.At(480, 200);
    EXPECT_LT(dark.r + dark.g + dark.b, 30);
    EXPECT_GT(lit.r, 60) << int(lit.r) << "," << int(lit.g) << "," << int(lit.b);
    EXPECT_GE(lit.r, lit.b);
    // Sparkles: small bright specks over the lower stage, where the light is faint.
    EXPECT_GT(on.Detail(200, 330, 560, 150), off.Detail(200, 330, 560, 150) + 20);
    std::filesystem::remove_all(dir);
}

TEST(DemoChapter, ScreenshotUnderAnXServer) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / ("demo_xvfb_" + std::to_string(getpid()) + ".png");
    // The X client libraries keep allocations until exit; they are not the game's leaks.
    const std::string command =
        "env ASAN_OPTIONS=detect_leaks=0 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "
        "xvfb-run -a -s '-screen 0 1280x720x24' " +
        std::string(VELORATH_BINARY) + " preview " + kDemo +
        " --size 960x540 --tap-every 2 --prompt Robin --choose L --at 9 --screenshot " + file.string() +
        " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    Shot shot;
    shot.rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot.rgba->w, 960);
    EXPECT_GT(shot.Detail(60, 400, 800, 80), 400);
    std::filesystem::remove(file);
}

namespace {

// The transcript's lines, without the first one that says the sound manager was made: loading through
// the content manager makes the services in an engine of its own.
std::string transcriptOf(const std::string& arguments, const std::string& environment = "") {
    const std::string command =
        environment + " " + std::string(VELORATH_BINARY) + " run " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

}  // namespace

namespace {

// The demo book's first chapter, which grew out of the demo chapter, as its source tree holds it: the
// script in its archive's folder, the art in the folders of the shared archives it depends on.
std::string looseBookChapter() {
    const std::string tree = std::string(VELORATH_SOURCE_DIR) + "/content/book-src/";
    std::string arguments = tree + "book/bk1_ch1/bk1_ch1.json";
    for (const char* shared : {"characters", "backgrounds", "sounds", "ui"})
        arguments += " --assets " + tree + "shared/" + shared;
    return arguments;
}

}  // namespace

TEST(DemoChapter, PlaysTheSameFromItsPackedArchives) {
    const std::string fromFolder =
        transcriptOf(looseBookChapter() + " --tap-every 2 --prompt Robin --choose L");
    ASSERT_NE(fromFolder.find("\"reason\": \"end\""), std::string::npos);
    const std::string packed = std::string(VELORATH_DEMO_BUNDLES);
    EXPECT_EQ(transcriptOf("--bundles " + packed +
                           " --bundle book/bk1_ch1 --tap-every 2 --prompt Robin --choose L"),
              fromFolder);

    // The same archives from a content server on loopback, through a cache of the test's own.
    httplib::Server server;
    server.set_mount_point("/vantrel2bundle", packed);
    std::vector<std::string> requests;
    std::mutex mutex;
    server.set_logger([&](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request.path);
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    const std::filesystem::path cache =
        std::filesystem::path(testing::TempDir()) / ("demo_cache_" + std::to_string(getpid()));
    const std::string environment = "env VELORATH_CONTENT_CACHE_DIR=" + cache.string();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/vantrel2bundle/";
    EXPECT_EQ(transcriptOf(
                  "--content-url " + url + " --bundle book/bk1_ch1 --tap-every 2 --prompt Robin --choose L",
                  environment),
              fromFolder);
    EXPECT_EQ(requests.size(), 6u);  // the manifest and five archives
    EXPECT_EQ(transcriptOf(
                  "--content-url " + url + " --bundle book/bk1_ch1 --tap-every 2 --prompt Robin --choose L",
                  environment),
              fromFolder);
    EXPECT_EQ(requests.size(), 7u);  // the manifest again; the archives came from the cache
    server.stop();
    thread.join();
    std::filesystem::remove_all(cache);

    // A chapter that is not there says so and the run does not start.
    const std::string missing = transcriptOf("--bundles " + packed + " --bundle book/bk9_ch9");
    EXPECT_NE(missing.find("velorath: the chapter 'book/bk9_ch9' did not load from " + packed),
              std::string::npos)
        << missing;
    EXPECT_EQ(missing.find("ScriptLoaded"), std::string::npos);
}

TEST(DemoChapter, PreviewDrawsThePackedChapterPixelForPixel) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("demo_packed_shots_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Shot folder, packed;
    ASSERT_TRUE(takeShot(9, dir / "folder.png", folder, looseBookChapter()));
    ASSERT_TRUE(takeShot(9, dir / "packed.png", packed,
                         "--bundles " + std::string(VELORATH_DEMO_BUNDLES) + " --bundle book/bk1_ch1"));
    ASSERT_EQ(folder.rgba->pitch, packed.rgba->pitch);
    EXPECT_EQ(
        std::memcmp(folder.rgba->pixels, packed.rgba->pixels,
                    static_cast<std::size_t>(folder.rgba->pitch) * static_cast<std::size_t>(folder.rgba->h)),
        0);
    EXPECT_GT(packed.Detail(60, 400, 800, 80), 400);  // the line being read, drawn from the packed art
    std::filesystem::remove_all(dir);
}
