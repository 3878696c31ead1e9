// Chapter selection and the gallery drawn under SDL's dummy video driver: the whole game run headless
// against the reference server with the packed demo book, up to the screen, whose last frame is saved
// and checked by a few pixels and the texts it shows.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/GameServer.h"
#include "engine/KeyValueStore.h"
#include "game/account/PlayerAccount.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEndpoints = "/Vantrel/public/index.php/v1/";

class ChapterScreensShot : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velorath-chaptershot-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "profiles");
        std::ifstream catalogue(VELORATH_DEMO_CATALOG);
        devserver::ServerOptions options;
        options.dbPath = (dir / "game.db").string();
        options.contentDir = VELORATH_DEMO_BUNDLES;
        options.catalogText = {std::istreambuf_iterator<char>(catalogue), std::istreambuf_iterator<char>()};
        options.durableCommits = false;
        options.threads = 4;
        options.log = [](std::string_view) {};
        auto started = devserver::GameServer::Start(options);
        ASSERT_TRUE(started.server) << started.error;
        server = std::move(started.server);
    }
    void TearDown() override {
        server.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    nlohmann::json post(const std::string& endpoint, httplib::Params fields) {
        fields.emplace("app_version", "1.0.0");
        fields.emplace("platform_type", "Android");
        fields.emplace("language_code", "en");
        httplib::Client client("127.0.0.1", server->Port());
        auto reply = client.Post(kEndpoints + endpoint, fields);
        EXPECT_TRUE(reply && reply->status == 200) << endpoint;
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    // A player who read the prologue and is in the middle of book 1's first chapter, known to the
    // profile "ada", which has accepted the agreement.
    void returningPlayer() {
        const nlohmann::json account = post("acc/getAccount", {{"user_id", ""}, {"facebook_id", ""}});
        const std::string user = account.value("user_id", ""), token = account.value("token", "");
        ASSERT_FALSE(user.empty());
        for (const auto& [book, chapter, row] :
             {std::array<const char*, 3>{"0", "1", "37"}, {"1", "1", "12"}})
            post("book/updateBookStatus", {{"user_id", user},
                                           {"token", token},
                                           {"book_id", book},
                                           {"chapter_id", chapter},
                                           {"chapter_index", row},
                                           {"game_name", ""},
                                           {"dependency_data", "[]"}});
        auto store =
            engine::SqliteKeyValueStore::Open(engine::ProfileStorePath((dir / "profiles").string(), "ada"));
        store->SetString(PlayerAccount::PersistKey_UserID, user);
        store->SetString(PlayerAccount::PersistKey_Token, token);
    }

    // Runs the game with these presses until `seconds`, saves the last frame and returns the texts it
    // showed; `picture` holds the frame as RGBA.
    nlohmann::json runToScreenshot(const std::string& presses, double seconds, SDL_Surface*& picture) {
        const std::string shot = (dir / "shot.png").string();
        const std::string output = (dir / "transcript.txt").string();
        const std::string command =
            "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy"
            " VELORATH_PROFILE_STORE_DIR=" +
            (dir / "profiles").string() + " VELORATH_CONTENT_CACHE_DIR=" + (dir / "cache").string() + " " +
            VELORATH_BINARY + " run --game --server " + server->BaseUrl() +
            " --profile ada --answer EULA=Okay --answer 'Facebook Login=No' " + presses + " --max-seconds " +
            std::to_string(seconds) + " --screenshot " + shot + " --size 960x540 >" + output + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(output);
        transcript.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        nlohmann::json texts;
        std::istringstream lines(transcript);
        for (std::string line; std::getline(lines, line);) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_discarded())
                continue;
            if (event.value("event", "") == "Screenshot")
                texts = event["texts"];
            if (event.value("event", "") == "Press") {
                EXPECT_EQ(event["landed"], true) << line;
            }
        }
        SDL_Surface* loaded = IMG_Load(shot.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        picture = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        return texts;
    }
    static std::array<int, 3> pixel(SDL_Surface* picture, int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    static bool shows(const nlohmann::json& texts, const std::string& text) {
        for (const auto& t : texts)
            if (t == text)
                return true;
        return false;
    }

    fs::path dir;
    std::unique_ptr<devserver::GameServer> server;
    std::string transcript;
};

TEST_F(ChapterScreensShot, ChapterSelectionShowsTheBooksChaptersStyledByProgressWithTheirNames) {
    returningPlayer();
    SDL_Surface* picture = nullptr;
    const nlohmann::json texts = runToScreenshot("--press StartButton@0.5 --press Book1@10", 13, picture);
    ASSERT_NE(picture, nullptr) << transcript;
    for (const char* text : {"Choose a Chapter", "01", "02", "Arrival at Lanternreach", "Locked"})
        EXPECT_TRUE(shows(texts, text)) << text << " in " << texts;
    EXPECT_FALSE(shows(texts, "Completed")) << texts;
    // The first chapter, under way, on a rose card at the row's left, right of the book's cover; the
    // fourth, hidden until unlocked, on a grey one; the dark frame of the row under the cards.
    const auto playing = pixel(picture, 280, 200), locked = pixel(picture, 740, 200),
               frame = pixel(picture, 480, 425);
    SDL_FreeSurface(picture);
    EXPECT_GT(playing[0], playing[1] + 60) << playing[0] << "," << playing[1] << "," << playing[2];
    EXPECT_LT(std::abs(locked[0] - locked[2]), 30);
    EXPECT_LT(locked[0], 120);
    EXPECT_LT(frame[0] + frame[1] + frame[2], 300);
}

TEST_F(ChapterScreensShot, TheGalleryShowsItsTabsAndTheFirstCategorysBlurredThumbnail) {
    returningPlayer();
    SDL_Surface* picture = nullptr;
    const nlohmann::json texts =
        runToScreenshot("--press StartButton@0.5 --press GalleryButton@10", 12, picture);
    ASSERT_NE(picture, nullptr) << transcript;
    for (const char* text : {"Gallery", "Dravo", "Merrik", "Bralen", "Iskor", "Jorvek", "Categories"})
        EXPECT_TRUE(shows(texts, text)) << text << " in " << texts;
    // The first tab is on (rose), the second off (dark); the thumbnail comes from the archive, not a
    // flat stand-in: its pixels differ across it.
    const auto onTab = pixel(picture, 85, 100), offTab = pixel(picture, 250, 100);
    const auto thumbLeft = pixel(picture, 80, 200), thumbRight = pixel(picture, 240, 260);
    SDL_FreeSurface(picture);
    EXPECT_GT(onTab[0], onTab[1] + 60);
    EXPECT_LT(offTab[0], 110);
    EXPECT_NE(thumbLeft, thumbRight);
}

}  // namespace
