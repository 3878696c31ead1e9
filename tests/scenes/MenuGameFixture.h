#pragma once
// The menu scene against the reference game server and a content server, both on loopback in the test
// process: a catalogue with a five-chapter book, the "affinity" archive published for patch 1.0.0, the
// persistent overlay, the game's scenes, and a memory store for the player's preferences. Helpers
// prepare the player's progress on the server through the game's own operations.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/net/LoopbackFrames.h"
#include "engine/ui/Button.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/content/ContentTestSupport.h"
#include "game/content/SceneLoader.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuUI.h"
#include "game/popup/PopupManager.h"
#include "game/server/ReferenceServer.h"
#include "game/server/ServerOperations.h"
#include "scenes/GameScenes.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PersistentOverlay.h"

namespace menutest {

inline constexpr const char* kCatalogue =
    R"({"banner_list": [],
    "category_list": [{"category_id": 1, "category_name": "Romance", "book_list": [
        {"book_id": 1, "category_id": 1, "released_chapter": 5, "total_chapter": 5, "book_name": "Harbour Lights",
         "book_image": "bg/harbour_dusk", "is_release": true, "chapter_prices": {"2": 999}}]},
      {"category_id": 4, "category_name": "Memories", "book_list": [
        {"book_id": 104, "category_id": 4, "released_chapter": 1, "total_chapter": 1, "book_name": "cg_ferry",
         "book_image": "cg_ferry_thumb", "is_release": true}]}]})";
// Seven books of the main category, more than the carousel shows at once.
inline constexpr const char* kShelf =
    R"({"banner_list": [], "category_list": [{"category_id": 1, "category_name": "Romance", "book_list": [
        {"book_id": 1, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "One", "book_image": "a"},
        {"book_id": 2, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "Two", "book_image": "a"},
        {"book_id": 3, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "Three", "book_image": "a"},
        {"book_id": 4, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "Four", "book_image": "a"},
        {"book_id": 5, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "Five", "book_image": "a"},
        {"book_id": 6, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "Six", "book_image": "a"},
        {"book_id": 7, "category_id": 1, "released_chapter": 1, "total_chapter": 1, "book_name": "Seven", "book_image": "a"}]}]})";

inline constexpr const char* kAffinityDictionary =
    R"({"affinityKeys": [{"key": "bk1_ch1_maren", "book": 1, "chapter": 1, "AffinityTarget": 1, "AffinityAmount": 10}],
    "Total": 10})";
inline constexpr const char* kUnlockables =
    R"({"unlockableKeys": [{"key": "bk1_ch4_hidden", "AffinityTarget": 1, "AffinityAmount": 10}]})";

class MenuGameFixture : public ::testing::Test {
protected:
    explicit MenuGameFixture(const char* catalogue = kCatalogue) : catalogue(catalogue) {}

    const char* catalogue;
    // The settings of the tests that run after this one in the same process are their own again.
    struct RestoredSettings {
        engine::Settings previous = engine::Settings::Current();
        ~RestoredSettings() { engine::Settings::SetCurrent(std::move(previous)); }
    } restoredSettings;
    servertest::ReferenceServer server{
        [this](devserver::ServerOptions& options) { options.catalogText = catalogue; }};
    contenttest::ContentServer content;
    std::filesystem::path root = server.Folder() / "client";
    // Before the engine, so that its HTTP client takes the settings.
    struct Configured {
        explicit Configured(MenuGameFixture& f) {
            f.content.Start();
            engine::Settings settings;
            settings.Set("GAME_SERVER_URL", f.server.Base());
            settings.Set("ASSETBUNDLE_SERVER_URL", f.content.BaseUrl());
            settings.Set("PLATFORM", "Android");
            settings.Set("CONTENT_CACHE_DIR", (f.root / "cache").string());
            settings.Set("CONTENT_DATA_DIR", (f.root / "data").string());
            settings.Set("HTTP_STALL_SECONDS", 30);
            engine::Settings::SetCurrent(std::move(settings));
        }
    } configured{*this};
    engine::LogCapture log;
    engine::MemoryKeyValueStore prefs;
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    PersistentOverlay overlay;

    // What the chapter screens load at menu start-up: the chapter names, the CG thumbnails and a cover
    // per chapter of the book.
    static void addChapterScreenArchives(contenttest::Content& archives) {
        archives.Add("chapternames",
                     contenttest::pack({{"ChapterNames.json",
                                         R"({"Names": [{"bookID": 1, "chapterID": 1, "Name": "Harbour",
                                             "Description": "Dusk at the pier."}]})"}}));
        archives.Add("cgthumbnail", contenttest::pack({{"cg_ferry_thumb.png", "p"}}));
        for (int c = 1; c <= 5; ++c)
            archives.Add("bookcover/bk1_ch" + std::to_string(c),
                         contenttest::pack({{"bk1_ch" + std::to_string(c) + ".png", "p"}}));
        archives.Add("bookcover/bk1_locked", contenttest::pack({{"bk1_locked.png", "p"}}));
        // The first chapter's cover of each other book of the shelf.
        for (int b = 2; b <= 7; ++b)
            archives.Add("bookcover/bk" + std::to_string(b) + "_ch1",
                         contenttest::pack({{"bk" + std::to_string(b) + "_ch1.png", "p"}}));
    }

    void SetUp() override {
        engine::PlayerPrefs::SetStore(&prefs);
        contenttest::Content archives;
        archives.Add("affinity", contenttest::pack({{"AffinityDictionary_Book1.json", kAffinityDictionary},
                                                    {"Unlockables_Book1.json", kUnlockables}}));
        addChapterScreenArchives(archives);
        archives.Publish(content, "Android/1.0.0");
        GameScenes::Register(eng.Scenes(), ".");
        overlay = PersistentOverlay::Build(eng);
        GameConfig::Instance()->ApplyJson(nlohmann::json{{"patch_version", "1.0.0"}});
    }
    void TearDown() override { engine::PlayerPrefs::SetStore(nullptr); }

    bool stepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return engine::StepUntilWithLoopback(harness, done, maxFrames);
    }

    // A new account on the server, logged in.
    PlayerAccount* newPlayer() {
        PlayerAccount* account = PlayerAccount::Instance();
        auto login = std::make_shared<Operation_Login>("", "");
        EXPECT_TRUE(stepUntil([&] { return login->Done(); }));
        EXPECT_TRUE(login->loginSuccess);
        return account;
    }
    // Waits for a server operation the test made itself.
    template <class Op>
    void await(const std::shared_ptr<Op>& op) {
        ASSERT_TRUE(stepUntil([&] { return op->Done(); }));
        ASSERT_TRUE(op->apiSuccess);
    }
    void startChapter(int book, int chapter) {
        PlayerAccount* a = PlayerAccount::Instance();
        await(std::make_shared<Operation_StartChapter>(a->UserID(), a->Token(), book, chapter));
    }
    void completeChapter(int book, int chapter) {
        PlayerAccount* a = PlayerAccount::Instance();
        await(std::make_shared<Operation_CompleteChapter>(a->UserID(), a->Token(), book, chapter, false));
    }
    void saveChapterAt(int book, int chapter, int row) {
        PlayerAccount* a = PlayerAccount::Instance();
        ChapterStatus status{.book_id = book, .chapter_id = chapter, .chapter_index = row};
        await(std::make_shared<Operation_SaveChapter>(a->UserID(), a->Token(), status, nullptr));
    }

    // Loads the menu scene and steps until it is in.
    MainMenu* openMenu() {
        SceneLoader::Instance()->LoadScene(GameScenes::MainMenu);
        EXPECT_TRUE(stepUntil([&] { return eng.FindObjectOfType<MainMenu>() != nullptr; }));
        return eng.FindObjectOfType<MainMenu>();
    }
    // Steps until the menu has set itself up.
    MainMenu* openMenuAndWait() {
        MainMenu* menu = openMenu();
        EXPECT_TRUE(menu && stepUntil([&] { return menu->Ready(); }));
        return menu;
    }
    std::string activeScene() const { return eng.ActiveScene() ? eng.ActiveScene()->Name() : ""; }

    // Presses a button of the scene by its name, as a click does; false when it cannot be pressed.
    bool press(const std::string& name) {
        engine::GameObject* object = eng.FindObject(name);
        engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
        if (!button || !button->IsInteractable() || PersistentOverlay::CatchesTaps())
            return false;
        button->onClick.Invoke();
        return true;
    }
    // Waits for a popup the player can press and presses its button with that label.
    bool answerPopup(const std::string& label, std::string* title = nullptr, std::string* text = nullptr) {
        if (!stepUntil([] { return PersistentOverlay::PressablePopup() != nullptr; }))
            return false;
        Popup* popup = PersistentOverlay::PressablePopup();
        if (title)
            *title = popup->Title();
        if (text)
            *text = popup->Content();
        return popup->Press(label);
    }
};

}  // namespace menutest
