// `velorath run --game`: the start-up scene played headless against the reference server started here.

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

#include "TranscriptEvents.h"
#include "app/RunCommand.h"
#include "devserver/GameServer.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Hash128.h"
#include "engine/services/Browser.h"
#include "game/account/PlayerAccount.h"

namespace {

using transcripttest::events;
using transcripttest::named;

std::vector<std::string> values(const std::vector<nlohmann::json>& all, const std::string& event,
                                const std::string& field) {
    std::vector<std::string> out;
    for (const auto& e : named(all, event))
        out.push_back(e.value(field, ""));
    return out;
}

std::vector<std::string> popupTitles(const std::vector<nlohmann::json>& all) {
    return values(all, "Popup", "title");
}

std::string packed(const std::string& entry, const std::string& bytes) {
    engine::ArchiveWriter writer;
    writer.Add(entry, bytes);
    std::string error;
    auto archive = writer.Finish(error);
    EXPECT_TRUE(archive) << error;
    return archive.value_or("");
}

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        saved = engine::Settings::Current();
        dir = std::filesystem::temp_directory_path() /
              ("velorath-gamerun-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "content" / "Android" / "1.0.0");
        std::filesystem::create_directories(dir / "profiles");
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("PLATFORM", "Android");
        settings.Set("APP_VERSION", "1.0.0");
        settings.Set("STORE_URL_ANDROID", "http://127.0.0.1:1/store/android");
        settings.Set("CONTENT_CACHE_DIR", (dir / "cache").string());
        settings.Set("PROFILE_STORE_DIR", (dir / "profiles").string());
        options.dbPath = (dir / "game.db").string();
        options.contentDir = (dir / "content").string();
        options.durableCommits = false;
        options.threads = 4;
        options.log = [](std::string_view) {};
    }
    void TearDown() override {
        server.reset();
        engine::Settings::SetCurrent(saved);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void start() {
        auto started = devserver::GameServer::Start(options);
        ASSERT_TRUE(started.server) << started.error;
        server = std::move(started.server);
    }

    // The prologue's archive of exactly `bytes` bytes and the manifest that lists it.
    std::string publishPrologue(std::size_t bytes) {
        const std::size_t overhead = packed("bk0_ch1.json", "").size();
        const std::string archive = packed("bk0_ch1.json", std::string(bytes - overhead, ' '));
        EXPECT_EQ(archive.size(), bytes);
        engine::AssetBundleManifest manifest;
        manifest.Set("book/bk0_ch1", engine::Hash128::Of(archive), {});
        const std::filesystem::path folder = dir / "content" / "Android" / "1.0.0";
        std::filesystem::create_directories(folder / "book");
        std::ofstream(folder / "book" / "bk0_ch1", std::ios::binary) << archive;
        std::ofstream(folder / "1.0.0", std::ios::binary)
            << packed(std::string(engine::AssetBundleManifest::EntryName), manifest.ToJson());
        return archive;
    }

    std::vector<nlohmann::json> run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--game", "--server", server->BaseUrl(), "--max-seconds", "30"});
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand(args, out, err), 0) << err.str();
        transcript = out.str();
        return events(transcript);
    }

    std::unique_ptr<engine::KeyValueStore> profile(const std::string& name) {
        return engine::SqliteKeyValueStore::Open(engine::ProfileStorePath((dir / "profiles").string(), name));
    }

    engine::Settings saved;
    std::filesystem::path dir;
    devserver::ServerOptions options;
    std::unique_ptr<devserver::GameServer> server;
    std::string transcript;
};

TEST_F(GameRun, AFirstStartAsksTheAgreementAndTheSocialLoginThenTheDownloadInMegabytes) {
    start();
    publishPrologue(15728640);
    const auto all = run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer",
                          "Facebook Login=No", "--answer", "Welcome!=No", "--profile", "ada"});
    EXPECT_EQ(values(all, "Scene", "name"), std::vector<std::string>{"Login"}) << transcript;
    EXPECT_EQ(popupTitles(all), (std::vector<std::string>{"EULA", "Facebook Login", "Welcome!"}))
        << transcript;
    const auto popups = named(all, "Popup");
    EXPECT_EQ(popups[0]["content"], "Please accept EULA to continue!");
    EXPECT_EQ(popups[1]["content"], "Do you want to login into Facebook?");
    EXPECT_EQ(popups[2]["content"],
              "You are downloading\n15.0 MB\ngame assets to play this game.\n\nPress AGREE to continue.");
    EXPECT_EQ(popups[2]["buttons"], (nlohmann::json{"Agree", "No"}));
    const auto requests = named(all, "Request");
    ASSERT_GE(requests.size(), 3u) << transcript;
    EXPECT_EQ(requests[0]["endpoint"], "forceUpgrade");
    EXPECT_EQ(requests[1]["endpoint"], "getAccount");
    EXPECT_EQ(requests[1]["fields"]["user_id"], "");
    EXPECT_EQ(requests[1]["fields"]["facebook_id"], "");
    EXPECT_EQ(requests[2]["endpoint"], "getGameConfig");
    EXPECT_TRUE(named(all, "Launch").empty());

    auto store = profile("ada");
    EXPECT_EQ(store->GetInt("TUTORIAL_STAGE"), 2);
    EXPECT_FALSE(store->GetString(PlayerAccount::PersistKey_UserID).empty());
    EXPECT_FALSE(store->HasKey("SHOWRATE"));
}

TEST_F(GameRun, DecliningTheAgreementBringsTheStartButtonBackWithoutAnyLogin) {
    start();
    const auto all = run({"--press", "StartButton@0.5", "--press", "StartButton@3", "--answer", "EULA=No",
                          "--max-seconds", "5"});
    EXPECT_EQ(popupTitles(all), (std::vector<std::string>{"EULA", "EULA"})) << transcript;
    const auto presses = named(all, "Press");
    ASSERT_EQ(presses.size(), 2u);
    for (const auto& press : presses)
        EXPECT_EQ(press["landed"], true) << press;
    EXPECT_EQ(values(all, "Request", "endpoint"), std::vector<std::string>{"forceUpgrade"}) << transcript;
}

TEST_F(GameRun, AReturningPlayerGoesStraightToTheMenu) {
    start();
    run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer", "Facebook Login=No", "--answer",
         "Welcome!=No", "--profile", "ada", "--max-seconds", "6"});
    std::string userID, token;
    {
        auto store = profile("ada");
        userID = store->GetString(PlayerAccount::PersistKey_UserID);
        token = store->GetString(PlayerAccount::PersistKey_Token);
    }
    ASSERT_FALSE(userID.empty()) << transcript;
    // The prologue was played part of the way on another device.
    httplib::Client client("127.0.0.1", server->Port());
    auto saved = client.Post("/Vantrel/public/index.php/v1/book/updateBookStatus",
                             httplib::Params{{"user_id", userID},
                                             {"token", token},
                                             {"app_version", "1.0.0"},
                                             {"platform_type", "Android"},
                                             {"language_code", "en"},
                                             {"book_id", "0"},
                                             {"chapter_id", "1"},
                                             {"chapter_index", "37"},
                                             {"game_name", "prologue"},
                                             {"dependency_data", "[]"}});
    ASSERT_TRUE(saved && saved->status == 200) << (saved ? saved->body : "no reply");
    profile("ada")->SetInt("TUTORIAL_STAGE", 0);

    const auto all = run({"--press", "StartButton@0.5", "--profile", "ada", "--stop-on-scene", "MainMenu"});
    EXPECT_TRUE(popupTitles(all).empty()) << transcript;
    EXPECT_EQ(values(all, "Scene", "name"), (std::vector<std::string>{"Login", "MainMenu"})) << transcript;
    EXPECT_EQ(named(all, "Stopped").back()["reason"], "scene");
    const auto requests = named(all, "Request");
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1]["fields"]["user_id"], userID);
    EXPECT_EQ(profile("ada")->GetInt("TUTORIAL_STAGE", -1), 0);
}

TEST_F(GameRun, AnAllCachedPrologueStartsWithoutTheConsent) {
    start();
    const std::string archive = publishPrologue(4096);
    const std::string url = server->ContentUrl() + "Android/1.0.0/book/bk0_ch1";
    ASSERT_TRUE(engine::ContentCache::Store(url, engine::Hash128::Of(archive), archive));
    const auto all = run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer",
                          "Facebook Login=No", "--profile", "ada", "--stop-on-scene", "Story"});
    EXPECT_EQ(popupTitles(all), (std::vector<std::string>{"EULA", "Facebook Login"})) << transcript;
    const auto launches = named(all, "Launch");
    ASSERT_EQ(launches.size(), 1u) << transcript;
    EXPECT_EQ(launches[0]["book"], 0);
    EXPECT_EQ(launches[0]["chapter"], 1);
    EXPECT_EQ(launches[0]["type"], "Prologue");
    EXPECT_EQ(values(all, "Scene", "name"), (std::vector<std::string>{"Login", "Story"}));
    EXPECT_EQ(profile("ada")->GetInt("SHOWRATE"), 1);
}

TEST_F(GameRun, AGrantedSocialLoginSendsItsUserIDWithTheNewAccount) {
    start();
    engine::Settings::Current().Set("SOCIAL_LOGIN_USER_ID", "100000000000042");
    const auto all =
        run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer", "Facebook Login=Okay",
             "--social", "accept", "--answer", "Welcome!=No", "--profile", "ada", "--max-seconds", "8"});
    const auto requests = named(all, "Request");
    ASSERT_GE(requests.size(), 2u) << transcript;
    EXPECT_EQ(requests[1]["endpoint"], "getAccount");
    EXPECT_EQ(requests[1]["fields"]["facebook_id"], "100000000000042");
    EXPECT_EQ(profile("ada")->GetString(PlayerAccount::PersistKey_FacebookID), "100000000000042");
}

TEST_F(GameRun, AnUnsupportedVersionIsADeadEndWithTheStoreLink) {
    options.rules.androidVersion = "1.2.0";
    // Reported even while the server is under maintenance.
    options.maintenance = true;
    start();
    const auto all = run({"--answer", "Opps=Okay", "--max-seconds", "4"});
    EXPECT_EQ(popupTitles(all), std::vector<std::string>{"Opps"}) << transcript;
    EXPECT_EQ(named(all, "Popup")[0]["content"], "Please update your game!");
    EXPECT_EQ(values(all, "Request", "endpoint"), std::vector<std::string>{"forceUpgrade"});
    EXPECT_EQ(engine::Browser::LastOpened(), "http://127.0.0.1:1/store/android");
}

TEST_F(GameRun, MaintenanceChecksAgainEachTimeTheAlertIsConfirmed) {
    options.maintenance = true;
    start();
    const auto all = run({"--answer", "Opps=Okay", "--max-seconds", "4"});
    const auto titles = popupTitles(all);
    ASSERT_GE(titles.size(), 2u) << transcript;
    for (const auto& popup : named(all, "Popup"))
        EXPECT_EQ(popup["content"], "The server is under maintainance!");
    // The last check may still be on its way when the run ends.
    const std::size_t checks = values(all, "Request", "endpoint").size();
    EXPECT_TRUE(checks == titles.size() || checks == titles.size() + 1) << transcript;
}

// SDL's dummy video driver draws the window in memory with the software renderer: no display needed. The
// program runs on its own, beside the game's content folder that the build gathers for it.
TEST_F(GameRun, TheTitleScreenShowsItsPictureStartButtonAndTexts) {
    start();
    const std::string shot = (dir / "title.png").string();
    const std::string output = (dir / "transcript.txt").string();
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " +
        std::string(VELORATH_BINARY) + " run --game --server " + server->BaseUrl() +
        " --max-seconds 1 --screenshot " + shot + " --size 640x360 >" + output + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    const auto all = events({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    const auto shots = named(all, "Screenshot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["texts"], (nlohmann::json{"START", "New account"}));

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 640);
    EXPECT_EQ(rgba->h, 360);
    auto pixel = [rgba](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The rose start button a third of the way up, left of its label; the dusk sky in a top corner; the
    // cream of the name's first letter.
    const auto button = pixel(250, 270), sky = pixel(10, 10), name = pixel(190, 100);
    SDL_FreeSurface(rgba);
    EXPECT_GT(button[0], 180);
    EXPECT_GT(button[0], button[1] + 50);
    EXPECT_LT(sky[0], 90);
    EXPECT_GT(sky[2], sky[1]);
    EXPECT_GT(name[0], 230);
    EXPECT_GT(name[1], 220);
}

TEST_F(GameRun, TheButtonListNamesTheStartButton) {
    std::ostringstream out, err;
    ASSERT_EQ(RunCommand({"--game", "--list-buttons"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("Login\n  StartButton  starts the login\n"), std::string::npos) << out.str();
}

TEST_F(GameRun, BadGameArgumentsAreRefused) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--game"},
                                               {"--game", "--server", "x", "--press", "StartButton"},
                                               {"--game", "--server", "x", "--social", "maybe"},
                                               {"--game", "--server", "x", "--dt", "0"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand(args, out, err), 2) << args.back();
    }
}

}  // namespace
