// `velorath run --server URL --chapter B,C`: chapters launched as the menu launches them and played by
// the story scene from the reference server's content folder, packed from a small source tree by the
// content tool.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TranscriptEvents.h"
#include "app/ContentTool.h"
#include "app/RunCommand.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "game/account/PlayerAccount.h"
#include "game/content/AssetBundleManager.h"
#include "game/server/ReferenceServer.h"
#include "game/story/Story.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<nlohmann::json>;

// Plays chapters against a reference server and checks the outcome from two sides: the transcript
// a run prints, which parse turns into JSON events and named picks out by event name, and the
// account and profile left behind afterwards. The ChapterRun tests share a fixture that serves two
// tiny chapters packed on the spot, while the DemoChapterRun tests serve the demo book. Progress
// lives on the server and in the profile folder, so a later run in the same test continues from
// what the earlier one left.
const auto parse = transcripttest::events;
using transcripttest::named;

// Rows of a chapter: text, a story key, a background from the shared art, more text, and the
// chapter-complete effect in the last row.
std::string chapterScript(const std::string& id, const std::string& key) {
    // Makes one block that logs its own number and ends the line, so text rows differ only in
    // their ID.
    auto text = [](int row) {
        return R"({"ID": )" + std::to_string(row) +
               R"(, "commands": [{"type": "LogCommand", "message": "row )" + std::to_string(row) +
               R"("}, {"type": "LineEndCommand"}]})";
    };
    // The IDs go up in tens and are the very numbers the tests expect as "row" and
    // "chapter_index": 10 for a fresh start, 70 for the end. Only row 20 adds a key and only row
    // 30 sets a background, which the resume test relies on.
    return R"({"id": ")" + id + R"(", "commandBlocks": [)" + text(10) + R"(,
        {"ID": 20, "commands": [{"type": "AddKeyCommand", "KeyTitle": ")" +
           key + R"(", "KeyValue": "yes"}, {"type": "LineEndCommand"}]},
        {"ID": 30, "commands": [{"type": "ChangeBackgroundImageCommand", "image": "bg/pier"},
                                {"type": "LineEndCommand"}]},)" +
           text(40) + "," + text(50) + "," + text(60) + R"(,
        {"ID": 70, "commands": [{"type": "ParticleEffectCommand", "effectType": "completeChapter", "enable": true},
                                {"type": "LineEndCommand"}]}]})";
}

// The settings the runs change, put back after each test.
struct SettingsScope {
    // Copied by the member initializer, so before the constructor body sets PLATFORM; a copy taken
    // later would restore the changed value.
    engine::Settings saved = engine::Settings::Current();
    SettingsScope() { engine::Settings::Current().Set("PLATFORM", "Android"); }
    // Puts the whole object back, which also undoes whatever a test set after construction, such
    // as the folders or the store URL.
    ~SettingsScope() { engine::Settings::SetCurrent(saved); }
};

// A scratch folder of the test's own, gone with it.
struct Scratch {
    // The process id and test name keep tests that run side by side apart. gtest has a current
    // test only while one is running, so a Scratch has to be created inside a test or its fixture.
    fs::path path =
        fs::path(testing::TempDir()) / ("velorath-chapterrun-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::create_directories(path); }
    ~Scratch() {
        // With an error_code, remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The order of the members matters. PLATFORM is set before packContent asks for the platform name,
// the scratch folder exists before the server's content is packed into it, and profiles needs the
// server's folder. Destruction goes the other way, so the server is gone before its content folder
// is deleted.
class ChapterRun : public ::testing::Test {
protected:
    SettingsScope settings;
    Scratch scratch;
    // The lambda packs the chapters first and then points the server at the result, all inside
    // scratch.
    servertest::ReferenceServer server{[this](devserver::ServerOptions& options) {
        packContent(scratch.path);
        options.contentDir = (scratch.path / "content").string();
    }};
    fs::path profiles = server.Folder() / "profiles";

    // run() plays inside this process, so settings made here reach it directly; the desktop test
    // has to hand the same two folders to its child process through the environment.
    void SetUp() override {
        fs::create_directories(profiles);
        engine::Settings::Current().Set("PROFILE_STORE_DIR", profiles.string());
        engine::Settings::Current().Set("CONTENT_CACHE_DIR", (scratch.path / "cache").string());
    }

    // Writes a source tree of three bundles, the shared art and two chapters that depend on it,
    // and packs it into dir/content. It returns void because ASSERT_EQ leaves by a plain return.
    static void packContent(const fs::path& dir) {
        const fs::path src = dir / "src";
        auto write = [&](const std::string& path, const std::string& text) {
            fs::create_directories((src / path).parent_path());
            std::ofstream(src / path, std::ios::binary) << text;
        };
        write("shared/art/depends.json", "[]");
        // copy_file creates no folders, so the one for the picture has to be there first.
        fs::create_directories(src / "shared/art/bg");
        fs::copy_file(std::string(VELORATH_TEST_DATA) + "/scripts/bg_pier.png",
                      src / "shared/art/bg/pier.png");
        for (int chapter : {1, 2}) {
            // For chapter 2 this gives the id bk1_ch2, the file book/bk1_ch2/bk1_ch2.json and the
            // story key met_2.
            const std::string id = "bk1_ch" + std::to_string(chapter);
            // The dependency on the shared art is what gives the chapter the bg/pier picture that
            // its row 30 names.
            write("book/" + id + "/depends.json", R"(["shared/art"])");
            write("book/" + id + "/" + id + ".json", chapterScript(id, "met_" + std::to_string(chapter)));
        }
        std::ostringstream out, err;
        // The platform name comes from the game's own function, so the bundles are packed under
        // the name that it gives rather than one spelled out here.
        ASSERT_EQ(BundleCommand({src.string(), (dir / "content").string(), "--platform",
                                 AssetBundleManager::GetPlatformName(), "--version", "1.0.0"},
                                out, err),
                  0)
            << err.str();
    }

    std::string run(std::vector<std::string> args) {
        std::ostringstream out, err;
        // These go in front of the test's own arguments. Each run uses the profile "ada", so it
        // finds what an earlier one stored, and the tap every two seconds is what moves the rows
        // on.
        args.insert(args.begin(), {"--server", server.Base(), "--profile", "ada", "--tap-every", "2"});
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT; the
        // transcript is returned even after a failure.
        EXPECT_EQ(RunCommand(args, out, err), 0) << err.str();
        return out.str();
    }

    // Opens the store anew at each call, so it reads what the last run stored. Used as a
    // temporary, it is closed again at the end of the statement, before another run opens the same
    // file.
    std::unique_ptr<engine::KeyValueStore> profile() const {
        return engine::SqliteKeyValueStore::Open(engine::ProfileStorePath(profiles.string(), "ada"));
    }

    // The account as the server keeps it, through its own login.
    nlohmann::json account() {
        // The login uses the user id and token that a run has stored in the profile, so a run has
        // to come first.
        auto store = profile();
        // Base() ends in a slash, which is cut off here because the request path brings its own.
        httplib::Client client(server.Base().substr(0, server.Base().size() - 1));
        auto reply =
            client.Post("/Vantrel/public/index.php/v1/acc/getAccount",
                        "user_id=" + store->GetString(PlayerAccount::PersistKey_UserID) +
                            "&facebook_id=&token=" + store->GetString(PlayerAccount::PersistKey_Token) +
                            "&app_version=1.0.0&platform_type=1&language_code=en",
                        "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply);
        // The false makes parse return a discarded value for a malformed body instead of throwing;
        // without a reply the result is null.
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    // Finds the status of a chapter of book 1. With no match it returns null, for which empty() is
    // true but value() throws, so a missing record also fails the tests that read its fields
    // directly.
    static nlohmann::json record(const nlohmann::json& account, int chapter) {
        for (const auto& status : account.value("bookStatusData", nlohmann::json::array()))
            if (status.value("book_id", 0) == 1 && status.value("chapter_id", 0) == chapter)
                return status;
        return {};
    }
};

TEST_F(ChapterRun, ANewPlayerPlaysAChapterToItsEndAndTheServerRecordsItCompletedWithItsKeys) {
    const Events all = parse(run({"--chapter", "1,1"}));
    // The chapter plays without a warning; the menu it leaves for is not part of it.
    for (const auto& line : all) {
        // Stops at the first GoMenu, so log lines that the menu writes afterwards do not count
        // against the chapter.
        if (line["event"] == "GoMenu")
            break;
        if (line["event"] == "Log")
            ADD_FAILURE() << line.dump();
    }

    const Events requests = named(all, "Request");
    std::vector<std::string> endpoints;
    for (const auto& request : requests)
        endpoints.push_back(request["endpoint"]);
    // Has to be fatal: begin() + 4 below and requests[3] would reach past the end of a shorter
    // list.
    ASSERT_GE(endpoints.size(), 4u);
    // Pins only the first four requests and their order; what follows during play is free to vary.
    EXPECT_EQ(std::vector<std::string>(endpoints.begin(), endpoints.begin() + 4),
              (std::vector<std::string>{"getAccount", "getGameConfig", "getBookList", "updateUserAction"}));
    EXPECT_EQ(requests[3]["fields"]["action_type"], "book_start");

    const Events chapter = named(all, "Chapter");
    ASSERT_EQ(chapter.size(), 1u);
    EXPECT_EQ(chapter[0]["type"], "story");
    EXPECT_EQ(chapter[0]["row"], 10);
    EXPECT_EQ(chapter[0]["resumed"], false);
    const Events analytics = named(all, "Analytics");
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0]["name"], "start_chapter");
    // The count is the one from before this play, hence 0 here and 1 in the Completed event.
    EXPECT_EQ(analytics[0]["parameters"],
              (nlohmann::json{{"book_id", 1}, {"chapter_id", 1}, {"complete_count", 0}}));

    const Events completed = named(all, "Completed");
    ASSERT_EQ(completed.size(), 1u) << all.back();
    EXPECT_EQ(completed[0]["complete_count"], 1);
    EXPECT_EQ(named(all, "GoMenu").size(), 1u);
    EXPECT_EQ(named(all, "Stopped").back()["reason"], "menu");
    bool completeReported = false;
    // Goes by the action_type field, as the updateUserAction endpoint also reports the start.
    // Requests without that field yield an empty string and are passed over.
    for (const auto& request : requests)
        completeReported = completeReported || request["fields"].value("action_type", "") == "book_complete";
    EXPECT_TRUE(completeReported);

    const nlohmann::json saved = account();
    const nlohmann::json first = record(saved, 1);
    EXPECT_EQ(first.value("is_completed_chapter", false), true) << saved.dump();
    EXPECT_EQ(first.value("complete_count", 0), 1);
    // 70 is the ID of the last row, the one with the completeChapter effect.
    EXPECT_EQ(first.value("chapter_index", 0), 70);
    // The pairs of strings become one object and json::array keeps the outer list an array, so
    // this is exactly one key: the met_1 that row 20 added.
    EXPECT_EQ(saved["bookDependencyData"],
              (nlohmann::json::array({{{"dependency_key", "met_1"}, {"dependency_value", "yes"}}})));
    // Leaving through the menu forgets the chapter to resume.
    auto store = profile();
    EXPECT_FALSE(store->HasKey(Story::PersistKey_ResumeBookID));
    EXPECT_FALSE(store->HasKey(Story::PersistKey_ResumeChapterID));
}

TEST_F(ChapterRun, AChapterQuitInTheMiddleFastForwardsToItsSavedRowOnTheNextRun) {
    // Chapter 1 is completed first, which also creates the player whose id the later runs pass
    // with --user.
    ASSERT_EQ(named(parse(run({"--chapter", "1,1"})), "Completed").size(), 1u);
    const std::string user = profile()->GetString(PlayerAccount::PersistKey_UserID);

    // Rows start every two seconds from 10: at 3 s row 20 plays, at 7 s row 40.
    const Events quit = parse(run({"--chapter", "1,2", "--user", user, "--pause-at", "3", "--quit-at", "7"}));
    // Row 20 plays from 2 to 4 s and row 40 from 6 to 8 s, so both moments fall in the middle of a
    // row and a small shift in timing does not change which row is saved.
    const Events saves = named(quit, "Saved");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]["reason"], "pause");
    EXPECT_EQ(saves[0]["chapter_index"], 20);
    EXPECT_EQ(saves[1]["reason"], "quit");
    EXPECT_EQ(saves[1]["chapter_index"], 40);
    std::vector<std::string> states;
    // One pause yields two states, background and then foreground; the quit adds the third.
    for (const auto& app : named(quit, "App"))
        states.push_back(app["state"]);
    EXPECT_EQ(states, (std::vector<std::string>{"background", "foreground", "quit"}));
    EXPECT_EQ(named(quit, "Stopped").back()["reason"], "quit");
    EXPECT_TRUE(named(quit, "Completed").empty());
    EXPECT_EQ(record(account(), 2).value("chapter_index", 0), 40);
    // Killed, the app keeps the chapter to resume.
    {
        // The inner block closes the store before the next run opens it. The default of -1 tells a
        // missing key from a stored one.
        auto store = profile();
        EXPECT_EQ(store->GetInt(Story::PersistKey_ResumeBookID, -1), 1);
        EXPECT_EQ(store->GetInt(Story::PersistKey_ResumeChapterID, -1), 2);
    }

    const Events resumed = parse(run({"--chapter", "1,2", "--user", user}));
    const Events chapter = named(resumed, "Chapter");
    ASSERT_EQ(chapter.size(), 1u);
    EXPECT_EQ(chapter[0]["row"], 40);
    EXPECT_EQ(chapter[0]["resumed"], true);
    EXPECT_TRUE(named(resumed, "Analytics").empty()) << "a resumed chapter is not a start";
    // The skipped rows put up their background; the first row played is the saved one.
    const Events backgrounds = named(resumed, "Background");
    ASSERT_FALSE(backgrounds.empty());
    // Only row 30 sets this picture and play begins at row 40, so it can only have come from the
    // rows that were skipped.
    EXPECT_EQ(backgrounds[0]["picture"], "bg/pier");
    EXPECT_EQ(named(resumed, "RowPlaying").at(0)["row"], 40);
    for (const auto& request : named(resumed, "Request"))
        EXPECT_NE(request["fields"].value("action_type", ""), "book_start")
            << "a chapter in progress continues";
    // Starting from row 40, the chapter still runs through row 70 and counts as completed.
    ASSERT_EQ(named(resumed, "Completed").size(), 1u);
    EXPECT_EQ(record(account(), 2).value("is_completed_chapter", false), true);
}

TEST_F(ChapterRun, TheRateUsQuestionComesAfterEachCompletedChapterUntilThePlayerRates) {
    // A loopback URL, so accepting the question leads to no real store page; the test looks for it
    // in the log.
    engine::Settings::Current().Set("STORE_URL_ANDROID", "http://127.0.0.1:9/store/velorath");
    struct Case {
        const char* chapter;
        const char* answer;
        // Whether the ShowRate key should still be in the profile after this answer.
        bool stillDue;
    };
    // The order matters: the first case creates the player and completes chapter 1, and the second
    // goes on to chapter 2 as the same player.
    for (const Case& c : {Case{"1,1", "Later", true}, Case{"1,2", "Rate Now", false}}) {
        SCOPED_TRACE(c.answer);
        // Marks the question as due before each run, so that both cases start from the same state.
        profile()->SetInt(Story::PersistKey_ShowRate, 1);
        // An answer is given as popup title, equals sign and button, for example "Rate Us
        // Now=Later".
        std::vector<std::string> args{"--chapter", c.chapter, "--answer",
                                      std::string("Rate Us Now=") + c.answer, "--verbose"};
        // On the first pass the profile holds no user id yet, so --user is left out; the second
        // pass finds the id stored by the first.
        if (const std::string user = profile()->GetString(PlayerAccount::PersistKey_UserID); !user.empty())
            args.insert(args.end(), {"--user", user});
        const Events all = parse(run(args));

        const Events popups = named(all, "Popup");
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]["title"], "Rate Us Now");
        EXPECT_EQ(popups[0]["content"], "Tell Us What You Think!");
        // Two plain strings in braces make a JSON array, not an object, so the order of the
        // buttons is checked too.
        EXPECT_EQ(popups[0]["buttons"], (nlohmann::json{"Rate Now", "Later"}));
        EXPECT_EQ(named(all, "PopupClosed").at(0)["button"], c.answer);
        EXPECT_EQ(named(all, "Stopped").back()["reason"], "menu");
        bool opened = false;
        for (const auto& line : named(all, "Log"))
            opened = opened || line["text"] == "Opening http://127.0.0.1:9/store/velorath";
        EXPECT_EQ(opened, !c.stillDue);
        auto store = profile();
        // "Later" leaves the key at 1, while "Rate Now" removes it, so GetInt falls back to its
        // default of 0.
        EXPECT_EQ(store->HasKey(Story::PersistKey_ShowRate), c.stillDue);
        EXPECT_EQ(store->GetInt(Story::PersistKey_ShowRate, 0), c.stillDue ? 1 : 0);
    }
}

TEST_F(ChapterRun, TheDesktopPlayerLaunchesAndPlaysAChapterFromTheServerToo) {
    const fs::path shot = scratch.path / "chapter.png";
    // SDL's dummy drivers need no display and no sound card; the settings come from the environment.
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "
        "VELORATH_PLATFORM=Android "
        "VELORATH_PROFILE_STORE_DIR=" +
        profiles.string() + " VELORATH_CONTENT_CACHE_DIR=" + (scratch.path / "cache").string() + " " +
        VELORATH_BINARY + " preview --server " + server.Base() +
        " --chapter 1,1 --profile ada --size 320x180 --tap-every 2 --at 12 --screenshot " + shot.string() +
        " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, whose exit code means something only if the process
    // exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(shot));
    // The chapter was started on the server and played on to the row that saves its key.
    const nlohmann::json saved = account();
    // Asks only that a record exists, not that the chapter is completed: the picture is taken at
    // 12 s, about when the last row begins, whereas the key comes as early as row 20.
    EXPECT_FALSE(record(saved, 1).empty()) << saved.dump();
    EXPECT_EQ(saved["bookDependencyData"],
              (nlohmann::json::array({{{"dependency_key", "met_1"}, {"dependency_value", "yes"}}})));
}

// A chapter the player may not start yet leaves no dark window without a word: a picture of it fails
// and says why.
TEST(DemoChapterRun, TheDesktopPlayerSaysWhyALockedChapterDoesNotStart) {
    Scratch scratch;
    servertest::ReferenceServer server([](devserver::ServerOptions& options) {
        // The inline catalogue text is emptied so that the demo catalogue's path is what names the
        // books.
        options.catalogText.clear();
        options.catalogPath = VELORATH_DEMO_CATALOG;
        options.contentDir = VELORATH_DEMO_BUNDLES;
    });
    const fs::path shot = scratch.path / "locked.png";
    // The profile folder is new, so this is a player without progress asking for chapter 3. Only
    // stderr is kept, as that is where the reason is expected.
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "
        "VELORATH_PROFILE_STORE_DIR=" +
        (scratch.path / "profiles").string() +
        " VELORATH_CONTENT_CACHE_DIR=" + (scratch.path / "cache").string() + " " + VELORATH_BINARY +
        " preview --server " + server.Base() + " --chapter 1,3 --size 320x180 --at 5 --screenshot " +
        shot.string() + " 2>" + (scratch.path / "err.txt").string() + " >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(shot));
    std::ifstream in(scratch.path / "err.txt");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searches for the message instead of comparing the whole text, so other lines on stderr do no
    // harm.
    EXPECT_NE(err.find("velorath preview: no picture: the chapter does not start: locked"), std::string::npos)
        << err;
}

// The demo book as it is packed and catalogued: a new player plays its first chapter through the
// chapter run, its choices answered, and leaves it completed for the menu.
TEST(DemoChapterRun, TheFirstChapterOfTheDemoBookPlaysToItsEndAgainstTheServer) {
    // Declared first and so destroyed last: the cache folder set below is forgotten again when the
    // test ends, even if an ASSERT leaves it early.
    SettingsScope settings;
    Scratch scratch;
    servertest::ReferenceServer server([](devserver::ServerOptions& options) {
        options.catalogText.clear();
        options.catalogPath = VELORATH_DEMO_CATALOG;
        options.contentDir = VELORATH_DEMO_BUNDLES;
    });
    engine::Settings::Current().Set("CONTENT_CACHE_DIR", (scratch.path / "cache").string());
    std::ostringstream out, err;
    // Taps alone do not get through this chapter, unlike the small ones above: --prompt supplies
    // the text it asks for and --choose answers its choices.
    ASSERT_EQ(RunCommand({"--server", server.Base(), "--chapter", "1,1", "--tap-every", "2", "--prompt",
                          "Robin", "--choose", "L"},
                         out, err),
              0)
        << err.str();
    const Events all = parse(out.str());
    ASSERT_EQ(named(all, "Chapter").size(), 1u);
    EXPECT_EQ(named(all, "Completed").size(), 1u) << named(all, "Stopped").back();
    EXPECT_EQ(named(all, "Stopped").back()["reason"], "menu");
    // The choices of the chapter went to the server as its story keys.
    bool keysSaved = false;
    // dependency_data is a JSON array sent as text. "[{" means that it holds at least one key,
    // whereas an empty list would be "[]" and a request without the field gives an empty string.
    for (const auto& request : named(all, "Request"))
        keysSaved = keysSaved || request["fields"].value("dependency_data", "").starts_with("[{");
    EXPECT_TRUE(keysSaved);
}

}  // namespace
