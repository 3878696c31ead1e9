// `velorath play`: the whole game in a window under SDL's dummy video driver, against the reference
// server started here, from the title screen to the menu's main screen.

#include "app/PlayCommand.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/GameServer.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "game/account/PlayerAccount.h"

namespace {

// One released book in one category, handed to the server as its whole catalogue. It is what gives
// the menu a single cover to draw in the first slot, which the screenshot test samples.
constexpr const char* kCatalogue =
    R"({"banner_list": [], "category_list": [{"category_id": 1, "category_name": "Romance", "book_list": [
        {"book_id": 1, "category_id": 1, "released_chapter": 2, "total_chapter": 4, "book_name": "Harbour Lights",
         "book_image": "bg/harbour_dusk", "is_release": true}]}]})";
constexpr const char* kEndpoints = "/Vantrel/public/index.php/v1/";
constexpr const char* kCommon = "app_version=1.0.0&platform_type=a&language_code=en";

class PlayCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument overwrites a value already in the environment, so a developer's own
        // video driver cannot open a real window for the calls made inside this process.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The copy has to be taken before the two Set calls below, since TearDown puts it back for
        // whatever test runs next in the process.
        saved = engine::Settings::Current();
        // The process id keeps test processes that run at the same time in separate folders; the
        // removal that follows clears what an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("velorath-play-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "profiles");
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("CONTENT_CACHE_DIR", (dir / "cache").string());
        settings.Set("PROFILE_STORE_DIR", (dir / "profiles").string());
        devserver::ServerOptions options;
        options.dbPath = (dir / "game.db").string();
        options.contentDir = VELORATH_DEMO_BUNDLES;
        options.catalogText = kCatalogue;
        options.durableCommits = false;
        options.threads = 4;
        options.log = [](std::string_view) {};
        auto started = devserver::GameServer::Start(options);
        // A fatal failure here skips the test body but not TearDown, which then resets an empty
        // pointer and still restores the settings.
        ASSERT_TRUE(started.server) << started.error;
        server = std::move(started.server);
    }
    void TearDown() override {
        // The server goes first because its database lies inside the folder removed below. The
        // error code overload keeps a failed removal from throwing out of the teardown.
        server.reset();
        engine::Settings::SetCurrent(saved);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Sends one form request with the common fields appended. No reply fails the test and gives a
    // null value; a body that is not JSON gives a discarded value, as exceptions are switched off
    // in the parse.
    nlohmann::json post(const std::string& endpoint, const std::string& form) {
        httplib::Client client("127.0.0.1", server->Port());
        auto reply =
            client.Post(kEndpoints + endpoint, form + "&" + kCommon, "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply) << endpoint;
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    // A player who has read the prologue, known to the profile `name`.
    void returningPlayer(const std::string& name) {
        const nlohmann::json account = post("acc/getAccount", "user_id=&facebook_id=");
        const std::string user = account.value("user_id", ""), token = account.value("token", "");
        ASSERT_FALSE(user.empty());
        const std::string auth = "user_id=" + user + "&token=" + token + "&book_id=0&chapter_id=1";
        EXPECT_EQ(post("book/updateUserAction", auth + "&action_type=book_start&action_content=&price=0")
                      .value("result_code", 0),
                  200);
        EXPECT_EQ(post("book/updateBookStatus", auth + "&chapter_index=20&game_name=&dependency_data=[]")
                      .value("result_code", 0),
                  200);
        // The account is written straight into the profile's own store, in the same profiles
        // folder the program is later pointed to, so that `--profile ada` finds this user and
        // token at its start.
        auto store =
            engine::SqliteKeyValueStore::Open(engine::ProfileStorePath((dir / "profiles").string(), name));
        store->SetString(PlayerAccount::PersistKey_UserID, user);
        store->SetString(PlayerAccount::PersistKey_Token, token);
    }
    // Puts a valid --server in front, so a refusal comes from the arguments under test. Error text
    // gathers in the fixture's `err`, which a caller making several calls must clear between them.
    int play(std::vector<std::string> args) {
        args.insert(args.begin(), {"--server", server->BaseUrl()});
        std::ostringstream out;
        const int status = PlayCommand(args, out, err);
        return status;
    }

    engine::Settings saved;
    std::filesystem::path dir;
    std::unique_ptr<devserver::GameServer> server;
    std::ostringstream err;
};

// Rows are `pitch` bytes apart, which can be more than width times pixel size, so the row address
// is never worked out from the width. The point must lie inside the picture, as nothing checks it.
SDL_Color pixel(SDL_Surface* picture, int x, int y) {
    SDL_Color c{};
    const auto* row = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch;
    // A pixel of a 24-bit picture is neither aligned nor four bytes long.
    std::uint32_t value = 0;
    std::memcpy(&value, row + x * picture->format->BytesPerPixel, picture->format->BytesPerPixel);
    SDL_GetRGB(value, picture->format, &c.r, &c.g, &c.b);
    return c;
}

TEST_F(PlayCommandTest, AReturningPlayerGetsFromTheTitleScreenToTheMainScreen) {
    returningPlayer("ada");
    const std::string shot = (dir / "menu.png").string();
    // The program itself, which finds the game's art beside it.
    const std::string command =
        "SDL_VIDEODRIVER=dummy VELORATH_PROFILE_STORE_DIR=" + (dir / "profiles").string() +
        " VELORATH_CONTENT_CACHE_DIR=" + (dir / "cache").string() + " " VELORATH_BINARY " play --server " +
        server->BaseUrl() + " --profile ada --size 960x540 --screenshot " + shot +
        " --at 9 --press StartButton@0.5 --answer EULA=Okay --answer 'Facebook Login=No'"
        " > " +
        (dir / "play.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 960);
    EXPECT_EQ(picture->h, 540);
    // The rose title bar at the top, the book's cover in the first slot, the dark panel at the bottom.
    const SDL_Color title = pixel(picture, 350, 50);
    // Red must lead green by more than 60, which a black, white or grey picture cannot do, so a
    // blank window fails here.
    EXPECT_GT(title.r, title.g + 60);
    const SDL_Color cover = pixel(picture, 110, 250);
    const SDL_Color sky = pixel(picture, 300, 250);
    // Two points on the same row, 190 pixels apart, must differ in summed brightness, so a row
    // filled with one flat colour does not pass as a cover.
    EXPECT_NE(cover.r + cover.g + cover.b, sky.r + sky.g + sky.b);
    const SDL_Color panel = pixel(picture, 100, 500);
    EXPECT_LT(panel.r + panel.g + panel.b, 200);
    SDL_FreeSurface(picture);
}

TEST_F(PlayCommandTest, BadArgumentsAreRefusedWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c : {Case{{"--at", "3"}, "--at, --press and --slide need --screenshot"},
                          Case{{"--screenshot", "x.png", "--press", "Start"}, "--press needs NAME@SECONDS"},
                          Case{{"--size", "10x10"}, "--size needs WIDTHxHEIGHT"},
                          Case{{"--screenshot", "x.png", "--at", "1e9"}, "--at"}}) {
        // The stream is shared by all cases; without clearing it, the usage text of an earlier
        // case would satisfy the checks of a later one.
        err.str("");
        EXPECT_EQ(play(c.args), 2) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("usage: velorath play"), std::string::npos);
    }
    std::ostringstream out, noServerErr;
    // Calls the command directly because play() would add the very option whose absence is tested.
    EXPECT_EQ(PlayCommand({}, out, noServerErr), 2);
    EXPECT_NE(noServerErr.str().find("play needs --server URL"), std::string::npos);
}

}  // namespace
