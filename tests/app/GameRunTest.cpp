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
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandOutput.h"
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

// Collects one text field of all events of a kind, in transcript order. An event without the field
// gives an empty string instead of being skipped, so the result's size is also the number of
// events, and an exact comparison catches an event whose field is missing. The field has to hold a
// string: value() throws on a number.
std::vector<std::string> values(const std::vector<nlohmann::json>& all, const std::string& event,
                                const std::string& field) {
    std::vector<std::string> out;
    for (const auto& e : named(all, event))
        out.push_back(e.value(field, ""));
    return out;
}

// Since values() keeps a popup without a title as an empty entry, comparing this list exactly also
// shows that no other popup came up in between.
std::vector<std::string> popupTitles(const std::vector<nlohmann::json>& all) {
    return values(all, "Popup", "title");
}

// Builds an archive in memory from pairs of entry name and bytes. A writer error is recorded as a
// failure of the running test and the caller gets an empty string, so the test goes on to its own
// checks.
std::string packed(const std::vector<std::pair<std::string, std::string>>& entries) {
    engine::ArchiveWriter writer;
    for (const auto& [entry, bytes] : entries)
        writer.Add(entry, bytes);
    std::string error;
    auto archive = writer.Finish(error);
    EXPECT_TRUE(archive) << error;
    return archive.value_or("");
}

// Gives each test a folder of its own, a reference server and settings that point the game at
// both. A test changes `options` first, then calls start(), then run(), as often as it needs. Runs
// under the same profile name share the stored profile, which is how a second run plays the
// returning player. RunCommand is called in this process, so values set in Settings::Current()
// reach it directly.
class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by the whole process, so they are kept here before the first
        // change and put back in TearDown. Without that, a test's ad or social settings would
        // reach the tests after it.
        saved = engine::Settings::Current();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders. The folder is cleared first because a process id can come round again
        // and an earlier run may have left files behind.
        dir = std::filesystem::temp_directory_path() /
              ("velorath-gamerun-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // The two folder names are the PLATFORM and APP_VERSION set below. publish() and the
        // address in the cached prologue test repeat them, so a change to one has to be made in
        // all of these places.
        std::filesystem::create_directories(dir / "content" / "Android" / "1.0.0");
        std::filesystem::create_directories(dir / "profiles");
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("PLATFORM", "Android");
        settings.Set("APP_VERSION", "1.0.0");
        // Nothing is fetched from here: the unsupported version test compares the text with what
        // the browser was last asked to open.
        settings.Set("STORE_URL_ANDROID", "http://127.0.0.1:1/store/android");
        // The cache and the profiles lie in the test's folder, so every test starts with neither,
        // while runs within one test find what the run before them left.
        settings.Set("CONTENT_CACHE_DIR", (dir / "cache").string());
        settings.Set("PROFILE_STORE_DIR", (dir / "profiles").string());
        options.dbPath = (dir / "game.db").string();
        options.contentDir = (dir / "content").string();
        options.durableCommits = false;
        options.threads = 4;
        options.log = [](std::string_view) {};
    }
    void TearDown() override {
        // The server goes first, because its database and its content folder lie in the directory
        // removed below.
        server.reset();
        engine::Settings::SetCurrent(saved);
        // With an error code the removal reports trouble without throwing, so a file that can't be
        // deleted doesn't fail a test that passed.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Everything a test changes in `options`, such as the content folder, the maintenance flag or
    // the version rules, has to be set before this call, which hands them to the server. Archives
    // may still be published afterwards, as the first test does.
    void start() {
        auto started = devserver::GameServer::Start(options);
        ASSERT_TRUE(started.server) << started.error;
        server = std::move(started.server);
    }

    // The archives by name and the manifest that lists them, as the content server serves them.
    void publish(const std::map<std::string, std::string>& archives) {
        engine::AssetBundleManifest manifest;
        const std::filesystem::path folder = dir / "content" / "Android" / "1.0.0";
        for (const auto& [name, bytes] : archives) {
            // The hash is taken from the same bytes that are written below. It has to match them,
            // since a cached copy is stored under this hash too.
            manifest.Set(name, engine::Hash128::Of(bytes), {});
            // An archive's name can hold a folder, as in book/bk0_ch1, and an ofstream doesn't
            // create one.
            std::filesystem::create_directories((folder / name).parent_path());
            std::ofstream(folder / name, std::ios::binary) << bytes;
        }
        // The manifest travels as an archive itself, with a single entry, in a file named after
        // the version inside the folder of the same name.
        std::ofstream(folder / "1.0.0", std::ios::binary)
            << packed({{std::string(engine::AssetBundleManifest::EntryName), manifest.ToJson()}});
    }
    // The prologue's archive of exactly `bytes` bytes.
    std::string publishPrologue(std::size_t bytes) {
        // Packs the entry empty to learn how many bytes the archive adds around it, then fills the
        // entry with spaces up to the wanted size. With an overhead of h bytes, 4096 asks for 4096
        // - h spaces. `bytes` must not be below the overhead, or the unsigned subtraction wraps.
        // The check on the size holds only while the overhead doesn't depend on the entry's
        // content.
        const std::size_t overhead = packed({{"bk0_ch1.json", ""}}).size();
        const std::string archive = packed({{"bk0_ch1.json", std::string(bytes - overhead, ' ')}});
        EXPECT_EQ(archive.size(), bytes);
        publish({{"book/bk0_ch1", archive}});
        return archive;
    }

    // Plays the game in this process and returns its events. Needs start() first, for the server's
    // address. A wrong exit code is recorded with the error output, and the events are still
    // returned so that the test's own checks can tell more.
    std::vector<nlohmann::json> run(std::vector<std::string> args) {
        // The common arguments go in front of the test's own. A test that needs another limit adds
        // a second --max-seconds behind this one and relies on the later value counting, as the
        // session of 198 seconds does.
        args.insert(args.begin(), {"--game", "--server", server->BaseUrl(), "--max-seconds", "30"});
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand(args, out, err), 0) << err.str();
        // Replaced by each run, so a failure message shows the latest run and not an earlier one
        // of the same test.
        transcript = out.str();
        return events(transcript);
    }

    // Opens the store that a run with the same --profile name uses, so tests can read what the
    // game left and plant values for the next start.
    std::unique_ptr<engine::KeyValueStore> profile(const std::string& name) {
        return engine::SqliteKeyValueStore::Open(engine::ProfileStorePath((dir / "profiles").string(), name));
    }

    // The account as the reference server keeps it, asked for as the game asks at login.
    nlohmann::json serverAccount(const std::string& userID, const std::string& token) {
        httplib::Client client("127.0.0.1", server->Port());
        auto reply = client.Post("/Vantrel/public/index.php/v1/acc/getAccount",
                                 httplib::Params{{"user_id", userID},
                                                 {"facebook_id", ""},
                                                 {"token", token},
                                                 {"app_version", "1.0.0"},
                                                 {"platform_type", "Android"},
                                                 {"language_code", "en"}});
        if (!reply || reply->status != 200) {
            ADD_FAILURE() << "getAccount: " << (reply ? reply->body : "no reply");
            // An empty object rather than null: callers look fields up with value(), which gives
            // its default on an object but throws on null.
            return nlohmann::json::object();
        }
        return nlohmann::json::parse(reply->body);
    }

    // The settings as they were before SetUp changed them.
    engine::Settings saved;
    std::filesystem::path dir;
    devserver::ServerOptions options;
    std::unique_ptr<devserver::GameServer> server;
    // The latest run's raw output, for failure messages.
    std::string transcript;
};

TEST_F(GameRun, AFirstStartAsksTheAgreementAndTheSocialLoginThenTheDownloadInMegabytes) {
    start();
    // 15728640 is 15 × 1024 × 1024, so the consent popup has to say 15.0 MB. Counted in millions
    // of bytes the same archive would read 15.7.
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
    // An ASSERT, because the lines below index the first three requests and would read past the
    // end of a shorter list.
    ASSERT_GE(requests.size(), 3u) << transcript;
    EXPECT_EQ(requests[0]["endpoint"], "forceUpgrade");
    EXPECT_EQ(requests[1]["endpoint"], "getAccount");
    // A new profile has no user ID yet, so the request goes out with an empty one. The ID found in
    // the store at the end of the test came from this login.
    EXPECT_EQ(requests[1]["fields"]["user_id"], "");
    EXPECT_EQ(requests[1]["fields"]["facebook_id"], "");
    EXPECT_EQ(requests[2]["endpoint"], "getGameConfig");
    // The last popup was answered with No, so no chapter may start.
    EXPECT_TRUE(named(all, "Launch").empty());

    auto store = profile("ada");
    EXPECT_EQ(store->GetInt("TUTORIAL_STAGE"), 2);
    EXPECT_FALSE(store->GetString(PlayerAccount::PersistKey_UserID).empty());
    // The key appears with the launch of the prologue, where the cached prologue test finds it at
    // 1. Declining the download has to leave it unset.
    EXPECT_FALSE(store->HasKey("SHOWRATE"));
}

TEST_F(GameRun, DecliningTheAgreementBringsTheStartButtonBackWithoutAnyLogin) {
    start();
    const auto all = run({"--press", "StartButton@0.5", "--press", "StartButton@3", "--answer", "EULA=No",
                          "--max-seconds", "5"});
    // The one answer given for the title EULA serves both popups, and the second popup is there
    // only because the press at 3 seconds found the button again.
    EXPECT_EQ(popupTitles(all), (std::vector<std::string>{"EULA", "EULA"})) << transcript;
    const auto presses = named(all, "Press");
    ASSERT_EQ(presses.size(), 2u);
    for (const auto& press : presses)
        EXPECT_EQ(press["landed"], true) << press;
    // The version check is made before the agreement is asked. A getAccount in this list would
    // mean that the login went on without consent.
    EXPECT_EQ(values(all, "Request", "endpoint"), std::vector<std::string>{"forceUpgrade"}) << transcript;
}

TEST_F(GameRun, AReturningPlayerGoesStraightToTheMenu) {
    // The menu needs the demo's catalogue and menu archives.
    options.contentDir = VELORATH_DEMO_BUNDLES;
    options.catalogPath = std::string(VELORATH_SOURCE_DIR) + "/content/catalog.json";
    start();
    // This run only makes the account: it declines the download, but by then the login has left a
    // user ID and a token in the profile.
    run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer", "Facebook Login=No", "--answer",
         "Welcome!=No", "--profile", "ada", "--max-seconds", "6"});
    std::string userID, token;
    {
        // The braces close the store before the next run opens the same file.
        auto store = profile("ada");
        userID = store->GetString(PlayerAccount::PersistKey_UserID);
        token = store->GetString(PlayerAccount::PersistKey_Token);
    }
    ASSERT_FALSE(userID.empty()) << transcript;
    // The prologue was played part of the way on another device.
    httplib::Client client("127.0.0.1", server->Port());
    // Writes progress the way a game on another device would, with the account's own ID and token.
    // Row 37 of book 0, chapter 1 is on the server only, so the next run can learn of it only from
    // its login. The local `saved` hides the fixture's member of that name, which TearDown still
    // restores.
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
    // Takes the profile past the stage 2 that a first start leaves. The store is a temporary and
    // closes at the end of the statement, before the run.
    profile("ada")->SetInt("TUTORIAL_STAGE", 0);

    const auto all = run({"--press", "StartButton@0.5", "--profile", "ada", "--max-seconds", "8"});
    EXPECT_TRUE(popupTitles(all).empty()) << transcript;
    EXPECT_EQ(values(all, "Scene", "name"), (std::vector<std::string>{"Login", "MainMenu"})) << transcript;
    const auto states = values(all, "MenuState", "state");
    ASSERT_FALSE(states.empty()) << transcript;
    EXPECT_EQ(states.front(), "UIState_Main_Main");
    const auto requests = named(all, "Request");
    ASSERT_GE(requests.size(), 2u);
    // The second request is the login, now carrying the stored ID where a first start sends an
    // empty one.
    EXPECT_EQ(requests[1]["fields"]["user_id"], userID);
    // The default of -1 tells a stage that is still 0 from a key that has gone.
    EXPECT_EQ(profile("ada")->GetInt("TUTORIAL_STAGE", -1), 0);
}

TEST_F(GameRun, AnAllCachedPrologueStartsWithoutTheConsent) {
    start();
    const std::string archive = publishPrologue(4096);
    // Has to be exactly the address the game asks for: the content address, the platform, the
    // version and the archive's name. Stored under any other address, the copy wouldn't be found
    // and the download popup would come up.
    const std::string url = server->ContentUrl() + "Android/1.0.0/book/bk0_ch1";
    ASSERT_TRUE(engine::ContentCache::Store(url, engine::Hash128::Of(archive), archive));
    // No answer is given for a download popup, since none may come. The packed script is nothing
    // but spaces, so the run stops as soon as the Story scene opens instead of playing it.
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

// The index of the first event at or after `from` that has these fields, or the events' count.
std::size_t find(const std::vector<nlohmann::json>& all, std::size_t from, const nlohmann::json& fields) {
    // Fields the event has beyond the wanted ones are ignored, but a nested value such as
    // `parameters` must be equal as a whole. A `from` at or past the end gives the count as well,
    // so callers test the result against all.size() before they use it.
    for (std::size_t i = from; i < all.size(); ++i) {
        bool matches = true;
        for (const auto& [key, value] : fields.items())
            matches = matches && all[i].contains(key) && all[i][key] == value;
        if (matches)
            return i;
    }
    return all.size();
}

// One long session with presses timed to the script. Each press needs its button on screen: Book1
// at 36 seconds counts on the prologue being over near 34, and the gallery at 162 on chapter 1
// being over near 157. A change to the demo's length or to the tap interval moves these moments,
// and a press that comes too early shows up below as one that didn't land.
TEST_F(GameRun, AFirstSessionPlaysThePrologueTheMenuAndChapterOneToItsEnd) {
    options.contentDir = VELORATH_DEMO_BUNDLES;
    options.catalogPath = std::string(VELORATH_SOURCE_DIR) + "/content/catalog.json";
    // A test network that fills the interstitial after chapter 1.
    engine::Settings& settings = engine::Settings::Current();
    settings.Set("FB_INTERSTITIAL_PLACEMENT_ID", "fb-interstitial");
    settings.Set("ADS_TEST_FILL", true);
    settings.Set("ADS_TEST_LOAD_SECONDS", 1);
    settings.Set("ADS_TEST_VIDEO_SECONDS", 5);
    start();
    // The prologue ends near 34 s, book 1's first chapter near 157 s, with a tap every 2 s.
    // clang-format off
    const auto all = run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer", "Facebook Login=No",
                          "--answer", "Welcome!=Agree", "--answer", "Rate Us Now=Later",
                          "--answer", "Arrival at Lanternreach=Start Chapter", "--prompt", "Robin", "--choose", "L",
                          "--tap-every", "2", "--ads", "watch", "--profile", "ada",
                          "--press", "Book1@36", "--press", "bk1_ch1@39", "--press", "GalleryButton@162",
                          "--press", "GalleryTab4@164", "--press", "GalleryTab5@165", "--press", "BackButton@166",
                          "--press", "SettingsButton@168", "--slide", "MusicSlider=0.4@169.5",
                          "--slide", "SFXSlider=0.7@170", "--press", "NotificationToggle@170.5",
                          "--press", "SettingsCloseButton@171", "--press", "GalleryButton@173",
                          "--press", "bk101_ch1@177", "--press", "MenuButton@194", "--press", "BackButton@197",
                          "--max-seconds", "198"});
    // clang-format on
    // The key moments, each after the one before.
    std::size_t at = 0;
    // The list's type is deduced from its first element, which is why that one names
    // nlohmann::json; the bare braces after it give nothing to deduce from. Each of them becomes
    // an object because all its members are pairs that start with a string.
    for (const nlohmann::json& step : {
             nlohmann::json{{"event", "Popup"}, {"title", "EULA"}},
             {{"event", "Popup"}, {"title", "Facebook Login"}},
             {{"event", "Popup"}, {"title", "Welcome!"}},
             {{"event", "Launch"}, {"book", 0}, {"chapter", 1}},
             {{"event", "Scene"}, {"name", "Story"}},
             {{"event", "Analytics"},
              {"name", "start_chapter"},
              {"parameters", {{"book_id", 0}, {"chapter_id", 1}, {"complete_count", 0}}}},
             {{"event", "Chapter"}, {"book", 0}, {"chapter", 1}, {"type", "prologue"}},
             {{"event", "Popup"}, {"kind", "PromptPopup"}},
             {{"event", "Choice"}, {"key", "bk0_ch1_deck"}},
             {{"event", "Completed"}, {"book", 0}, {"chapter", 1}},
             {{"event", "Popup"}, {"title", "Rate Us Now"}},
             {{"event", "GoMenu"}},
             {{"event", "Scene"}, {"name", "MainMenu"}},
             // The tutorial counts down from the first visit of the main screen.
             {{"event", "TutorialHint"}, {"stage", 2}, {"shown", true}},
             {{"event", "TutorialHint"}, {"stage", 2}, {"shown", false}},
             {{"event", "TutorialStage"}, {"stage", 1}},
             {{"event", "MenuState"}, {"state", "UIState_Main_ChapterSelect"}},
             {{"event", "Launch"}, {"book", 1}, {"chapter", 1}},
             {{"event", "Analytics"},
              {"name", "start_chapter"},
              {"parameters", {{"book_id", 1}, {"chapter_id", 1}, {"complete_count", 0}}}},
             {{"event", "Chapter"}, {"book", 1}, {"chapter", 1}, {"type", "story"}},
             {{"event", "Unlock"}, {"key", "cg_lanterns"}},
             {{"event", "Completed"}, {"book", 1}, {"chapter", 1}},
             {{"event", "Popup"}, {"title", "Rate Us Now"}},
             {{"event", "AdShown"}, {"format", "interstitial"}},
             {{"event", "GoMenu"}},
             {{"event", "Scene"}, {"name", "MainMenu"}},
             {{"event", "TutorialHint"}, {"stage", 1}, {"shown", true}},
             {{"event", "Analytics"}, {"name", "gallery_button_pressed"}},
             {{"event", "TutorialStage"}, {"stage", 0}},
             {{"event", "MenuState"}, {"state", "UIState_Main_Gallery"}},
             {{"event", "Thumbnail"},
              {"cg", "cg_lanterns"},
              {"picture", "cg_lanterns_thumb"},
              {"unlocked", true}},
             {{"event", "Thumbnail"},
              {"cg", "cg_sunrise"},
              {"picture", "cg_sunrise_thumb_blur"},
              {"unlocked", false}},
             {{"event", "TutorialHint"}, {"stage", 0}, {"shown", true}},
             {{"event", "MenuState"}, {"state", "UIState_Main_Main"}},
             {{"event", "TutorialStage"}, {"stage", -1}},
             {{"event", "MenuState"}, {"state", "UIState_Main_Setting"}},
             {{"event", "Analytics"}, {"name", "settings_button_pressed"}},
             {{"event", "Volume"}, {"name", "music"}, {"value", 0.4}},
             {{"event", "Volume"}, {"name", "sfx"}, {"value", 0.7}},
             {{"event", "NotificationSetting"}, {"on", false}},
             {{"event", "MenuState"}, {"state", "UIState_Main_Main"}},
             {{"event", "VolumeSaved"}, {"music", 0.4}, {"sfx", 0.7}},
             // The CG the chapter unlocked plays from the gallery, and its menu button leads back there,
             // where the back button leads on to the main screen.
             {{"event", "Chapter"}, {"book", 101}, {"chapter", 1}, {"type", "cg"}},
             {{"event", "ScriptEnd"}},
             {{"event", "Press"}, {"button", "MenuButton"}, {"landed", true}},
             {{"event", "GoMenu"}},
             {{"event", "Scene"}, {"name", "MainMenu"}},
             {{"event", "MenuState"}, {"state", "UIState_Main_Gallery"}},
             {{"event", "MenuState"}, {"state", "UIState_Main_Main"}},
         }) {
        // The search goes on behind the last match, so other events may lie between two steps but
        // no event can serve twice: the two steps for Rate Us Now need two popups, one after each
        // chapter.
        const std::size_t found = find(all, at, step);
        ASSERT_LT(found, all.size()) << step << " after event " << at << " in\n" << transcript;
        at = found + 1;
    }
    EXPECT_FALSE(named(all, "ShowText").empty());
    for (const char* kind : {"Press", "Slide"})
        for (const auto& press : named(all, kind))
            EXPECT_EQ(press["landed"], true) << press;
    // Each CG shows sharp once its chapter unlocked it (the prologue's and chapter 1's), blurred before.
    std::map<std::string, std::string> shown;
    // A CG's thumbnail can be reported several times. Later events overwrite earlier ones, so the
    // map holds the picture each CG showed last.
    for (const auto& thumbnail : named(all, "Thumbnail"))
        shown[thumbnail["cg"]] = thumbnail["picture"];
    // The whole map is compared, so a CG that is missing or one too many fails as well as a wrong
    // picture.
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"cg_ferry", "cg_ferry_thumb"},
                                                         {"cg_lanterns", "cg_lanterns_thumb"},
                                                         {"cg_sunrise", "cg_sunrise_thumb_blur"}}))
        << transcript;
    // No thumbnail went missing: the gallery found each one it asked for.
    for (const auto& line : named(all, "Log"))
        EXPECT_EQ(line["text"].get<std::string>().find("thumbnail"), std::string::npos) << line;
    std::string userID, token;
    {
        // What has to outlast the session, read from the profile once the run is over. The braces
        // close the store before the next run needs it.
        auto store = profile("ada");
        EXPECT_EQ(store->GetString("LASTCG"), "cg_lanterns");
        EXPECT_EQ(store->GetInt("TUTORIAL_STAGE"), -1);
        EXPECT_FLOAT_EQ(store->GetFloat("MUSICVOLUME"), 0.4f);
        EXPECT_FLOAT_EQ(store->GetFloat("SFXVOLUME"), 0.7f);
        EXPECT_EQ(store->GetInt("NOTIFICATION", 1), 0);
        userID = store->GetString(PlayerAccount::PersistKey_UserID);
        token = store->GetString(PlayerAccount::PersistKey_Token);
    }

    // The name from the prompt is the server's now, among the keys the session saved.
    const nlohmann::json account = serverAccount(userID, token);
    // Turns the server's list of key and value records into a map. If the list is absent the
    // default is null, which loops zero times, and the lookups below then yield empty strings that
    // fail the checks with the account printed.
    std::map<std::string, std::string> keys;
    for (const auto& key : account.value("bookDependencyData", nlohmann::json()))
        keys[key.value("dependency_key", "")] = key.value("dependency_value", "");
    EXPECT_EQ(keys["PLAYERNAME"], "Robin") << account;
    EXPECT_EQ(keys["cg_lanterns"], "unlocked");

    // The next start opens the settings on the volumes the session left.
    const auto next = run({"--press", "StartButton@0.5", "--profile", "ada", "--press", "SettingsButton@7",
                           "--max-seconds", "8"});
    // No slider is moved in this run, so the two events come from opening the settings: one for
    // each volume, music first.
    EXPECT_EQ(values(next, "Volume", "name"), (std::vector<std::string>{"music", "sfx"})) << transcript;
    std::vector<double> volumes;
    for (const auto& volume : named(next, "Volume"))
        volumes.push_back(volume["value"]);
    // This compares doubles exactly, although the profile keeps floats. 0.4f widened to double is
    // 0.4000000059604645, so the event has to give the value as the short 0.4 for this to hold.
    EXPECT_EQ(volumes, (std::vector<double>{0.4, 0.7})) << transcript;
}

TEST_F(GameRun, AChapterLeftByClosingTheGameResumesAtTheRowItReached) {
    options.contentDir = VELORATH_DEMO_BUNDLES;
    options.catalogPath = std::string(VELORATH_SOURCE_DIR) + "/content/catalog.json";
    start();
    // The run ends in the prologue some rows after the name prompt, the last save before it.
    const auto first = run({"--press", "StartButton@0.5", "--answer", "EULA=Okay", "--answer",
                            "Facebook Login=No", "--answer", "Welcome!=Agree", "--prompt", "Robin",
                            "--tap-every", "2", "--profile", "ada", "--max-seconds", "18"});
    const auto rows = named(first, "RowPlaying");
    ASSERT_FALSE(rows.empty()) << transcript;
    // The row on screen when the time ran out. It is taken from the transcript rather than fixed
    // here, so the test doesn't depend on how far the taps get in 18 seconds.
    const int reached = rows.back()["row"];
    // The press on Confirm that closes the name prompt marks the last save before the end of the
    // run.
    const auto prompt = find(first, 0, {{"event", "PopupClosed"}, {"button", "Confirm"}});
    ASSERT_LT(prompt, first.size()) << transcript;
    // Looks for the reached row behind the prompt. Had the run ended at the prompt, the save made
    // there could hold the same row, and the checks below would say nothing about the save on
    // quitting.
    ASSERT_LT(find(first, prompt, {{"event", "RowPlaying"}, {"row", reached}}), first.size())
        << "the run should read on past the prompt\n"
        << transcript;
    const auto saved = named(first, "Saved");
    ASSERT_FALSE(saved.empty()) << transcript;
    EXPECT_EQ(saved.back()["reason"], "quit");
    EXPECT_EQ(saved.back()["chapter_index"], reached);
    // Stopped has to be the very last event, so the save on quitting is reported before the run
    // ends and not after it.
    EXPECT_EQ(first.back()["event"], "Stopped");

    std::string userID, token;
    {
        auto store = profile("ada");
        userID = store->GetString(PlayerAccount::PersistKey_UserID);
        token = store->GetString(PlayerAccount::PersistKey_Token);
        EXPECT_FALSE(store->HasKey(PlayerAccount::PersistKey_CachedSave)) << "the save got through";
    }
    const nlohmann::json account = serverAccount(userID, token);
    // Stays 0 if the server has no record of the chapter, so the comparison below then fails for
    // any later row.
    int serverRow = 0;
    // The defaults are -1 because 0 is a real book ID: a record without the field must not pass
    // for the prologue.
    for (const auto& record : account.value("bookStatusData", nlohmann::json()))
        if (record.value("book_id", -1) == 0 && record.value("chapter_id", -1) == 1)
            serverRow = record.value("chapter_index", 0);
    EXPECT_EQ(serverRow, reached) << account;

    // Neither popups nor a prompt are answered here. The login alone has to lead back into the
    // chapter, which then starts at the saved row instead of its first.
    const auto next = run({"--press", "StartButton@0.5", "--profile", "ada", "--max-seconds", "6"});
    const auto chapters = named(next, "Chapter");
    ASSERT_EQ(chapters.size(), 1u) << transcript;
    EXPECT_EQ(chapters[0]["row"], reached);
    EXPECT_EQ(chapters[0]["resumed"], true);
}

TEST_F(GameRun, AGrantedSocialLoginSendsItsUserIDWithTheNewAccount) {
    start();
    // The ID that an accepted social login yields. It differs from the empty facebook_id of the
    // tests that decline, so finding it in the request and in the profile shows that it came
    // through the login.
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
    // SetUp runs the game as 1.0.0, which is below this, so the version check has to refuse it.
    options.rules.androidVersion = "1.2.0";
    // Reported even while the server is under maintenance.
    options.maintenance = true;
    start();
    const auto all = run({"--answer", "Opps=Okay", "--max-seconds", "4"});
    EXPECT_EQ(popupTitles(all), std::vector<std::string>{"Opps"}) << transcript;
    EXPECT_EQ(named(all, "Popup")[0]["content"], "Please update your game!");
    // One request and one popup although the alert is confirmed: confirming opens the store and
    // doesn't check again, unlike the maintenance alert in the next test.
    EXPECT_EQ(values(all, "Request", "endpoint"), std::vector<std::string>{"forceUpgrade"});
    // Can be read here because run() plays the game in this process.
    EXPECT_EQ(engine::Browser::LastOpened(), "http://127.0.0.1:1/store/android");
}

TEST_F(GameRun, MaintenanceChecksAgainEachTimeTheAlertIsConfirmed) {
    options.maintenance = true;
    start();
    // The answer serves every popup with this title, so the run goes round from check to alert to
    // confirmation and back until its 4 seconds are over.
    const auto all = run({"--answer", "Opps=Okay", "--max-seconds", "4"});
    const auto titles = popupTitles(all);
    ASSERT_GE(titles.size(), 2u) << transcript;
    for (const auto& popup : named(all, "Popup"))
        EXPECT_EQ(popup["content"], "The server is under maintainance!");
    // The last check may still be on its way when the run ends.
    const std::size_t checks = values(all, "Request", "endpoint").size();
    // Each alert follows a check of its own. With 3 alerts there are 3 checks, or 4 when the last
    // confirmation sent one whose reply didn't arrive in time.
    EXPECT_TRUE(checks == titles.size() || checks == titles.size() + 1) << transcript;
}

// SDL's dummy video driver draws the window in memory with the software renderer: no display needed. The
// program runs on its own, beside the game's content folder that the build gathers for it.
TEST_F(GameRun, TheTitleScreenShowsItsPictureStartButtonAndTexts) {
    start();
    const std::string shot = (dir / "title.png").string();
    // The game is a separate process here, so its transcript comes back through a file and not
    // through run().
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
    // The exact list of texts drawn, in order. A new profile has no account yet, hence the second
    // one.
    EXPECT_EQ(shots[0]["texts"], (nlohmann::json{"START", "New account"}));

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // RGBA32 puts the bytes in the order red, green, blue, alpha on every machine, which the pixel
    // reader below depends on. The picture's own format may differ.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 640);
    EXPECT_EQ(rgba->h, 360);
    auto pixel = [rgba](int x, int y) {
        // Rows are `pitch` bytes apart, which can be more than 640 × 4 because of padding, so the
        // row offset must not be worked out from the width.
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

// The console shows warnings and errors only: the settings' information line, logged as the first run
// against a server reads them, stays off it unless --verbose asks for it.
TEST_F(GameRun, ARunAgainstTheServerKeepsInformationLinesOffTheConsole) {
    start();
    const std::string program = std::string(VELORATH_BINARY) + " run ";
    const std::string script = std::string(VELORATH_TEST_DATA) + "/scripts/three_rows.json";
    // Both ways of running against a server: the game from its title screen, and a single script.
    for (const std::string& command : {program + "--game --server " + server->BaseUrl() + " --max-seconds 1",
                                       program + script + " --tap-every 2 --server " + server->BaseUrl()}) {
        SCOPED_TRACE(command);
        // The order of the redirections matters: standard error is first sent to where output
        // goes, then output alone is discarded, so only the console lines are left. The other way
        // round both would be lost and the check would pass on anything.
        EXPECT_EQ(CommandOutput("env SDL_VIDEODRIVER=dummy " + command + " 2>&1 >/dev/null"), "");
        // The counterpart to the check above: it proves that the line is really logged, so the
        // silence without --verbose isn't just a line that no longer exists.
        EXPECT_NE(CommandOutput("env SDL_VIDEODRIVER=dummy " + command + " --verbose 2>&1")
                      .find("Settings loaded from"),
                  std::string::npos);
    }
}

TEST_F(GameRun, TheButtonListNamesTheButtonsAndSlidersOfTheMenusFlows) {
    std::ostringstream out, err;
    // Listing the buttons needs no server, so start() isn't called.
    ASSERT_EQ(RunCommand({"--game", "--list-buttons"}, out, err), 0) << err.str();
    // The line break and the indent in front tie a name to the start of its line, so a mention of
    // it inside another description doesn't count. The first entry also pins StartButton directly
    // under the Login heading.
    for (const char* line :
         {"Login\n  StartButton  starts the login\n", "\n  MusicSlider=VALUE  the music volume",
          "\n  SFXSlider=VALUE  the effects volume", "\n  FacebookLogin  links the account",
          "\n  EULA  opens the user agreement", "\n  Help  opens the help page",
          "\n  DailyRewardButton  offers the daily reward"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
}

TEST_F(GameRun, BadGameArgumentsAreRefused) {
    // Each list breaks one rule: a missing server, a press or slide without its time, an unknown
    // word, a step of zero, a tap interval that is too short, text where a number belongs, or a
    // slider without name or value. The nan case is separate because C's number parsing accepts it
    // and every comparison with it is false, so a plain range check can let it through.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--game"},
                                               {"--game", "--server", "x", "--press", "StartButton"},
                                               {"--game", "--server", "x", "--social", "maybe"},
                                               {"--game", "--server", "x", "--dt", "0"},
                                               {"--game", "--server", "x", "--tap-every", "0.001"},
                                               {"--game", "--server", "x", "--taps", "1,x"},
                                               {"--game", "--server", "x", "--slide", "MusicSlider@3"},
                                               {"--game", "--server", "x", "--slide", "MusicSlider=loud@3"},
                                               {"--game", "--server", "x", "--slide", "=0.5@3"},
                                               {"--game", "--server", "x", "--slide", "MusicSlider=nan@3"},
                                               {"--game", "--server", "x", "--slide", "MusicSlider=0.5"}}) {
        // Exit code 2 tells refused arguments from a run that ended well, which returns 0. The
        // server "x" needn't exist, since the arguments are refused before a run begins.
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand(args, out, err), 2) << args.back();
    }
}

}  // namespace
