// The demo book as the reference server serves it: every chapter of its catalogue is packed and plays
// headless to its end from the packed archives, the menu's archives are all there and read as the menu
// reads them, and the catalogue and the hidden chapter reach the game through its own readers.

#include <gtest/gtest.h>

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandOutput.h"
#include "devserver/GameServer.h"
#include "engine/Harness.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentArchive.h"
#include "game/account/BookList.h"
#include "game/account/ChapterStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/affinity/AffinityDictionary.h"
#include "game/affinity/UnlockableKeyDictionary.h"
#include "game/menu/ChapterNames.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kPacked = fs::path(VELORATH_DEMO_BUNDLES) / "Android" / "1.0.0";

json catalogue() {
    std::ifstream in(VELORATH_DEMO_CATALOG);
    return json::parse(in);
}

struct Chapter {
    int book = 0;
    int chapter = 0;
    std::string Name() const { return "bk" + std::to_string(book) + "_ch" + std::to_string(chapter); }
};

// Every released chapter of every book in the catalogue.
std::vector<Chapter> catalogueChapters() {
    std::vector<Chapter> chapters;
    const json books = catalogue();
    for (const json& category : books["category_list"])
        for (const json& book : category["book_list"])
            for (int c = 1; c <= book["released_chapter"].get<int>(); ++c)
                chapters.push_back({book["book_id"].get<int>(), c});
    return chapters;
}

// The packed book as the content server hands it out: the manifest and the archives it names.
class PackedBook {
public:
    PackedBook() {
        std::string error;
        auto archive = engine::ContentArchive::FromFile((kPacked / "1.0.0").string(), "1.0.0", error);
        if (archive)
            manifest = engine::AssetBundleManifest::FromArchive(*archive, error);
        EXPECT_TRUE(manifest) << error;
    }

    bool Has(const std::string& name) const {
        return manifest && manifest->Contains(name) && fs::is_regular_file(kPacked / name);
    }
    std::vector<std::string> Entries(const std::string& name) {
        auto archive = open(name);
        return archive ? archive->EntryNames() : std::vector<std::string>{};
    }
    std::string Read(const std::string& name, const std::string& entry) {
        auto archive = open(name);
        std::optional<std::string> text = archive ? archive->ReadEntry(entry) : std::nullopt;
        EXPECT_TRUE(text) << name << ": " << entry;
        return text.value_or("");
    }
    std::optional<engine::AssetBundleManifest> manifest;

private:
    std::shared_ptr<engine::ContentArchive> open(const std::string& name) {
        std::string error;
        auto archive = engine::ContentArchive::FromFile((kPacked / name).string(), name, error);
        EXPECT_TRUE(archive) << name << ": " << error;
        return archive;
    }
};

// Every command of every script in a chapter's archive (the chapter and the scripts it plays on with).
void forEachCommand(PackedBook& packed, const Chapter& chapter,
                    const std::function<void(const json&)>& visit) {
    const std::string archive = "book/" + chapter.Name();
    for (const std::string& entry : packed.Entries(archive)) {
        if (!entry.ends_with(".json") || entry.ends_with(".anim.json") || entry.ends_with(".figure.json"))
            continue;
        const json script = json::parse(packed.Read(archive, entry));
        for (const json& row : script["commandBlocks"])
            for (const json& command : row["commands"])
                visit(command);
    }
}

}  // namespace

// Warnings do not stop the packing, so they are looked for here: an unknown field, a jump to no row.
TEST(DemoBook, TheSourceTreeLintsWithoutAWarning) {
    const std::string out = CommandOutput(std::string(VELORATH_BINARY) + " lint " +
                                          VELORATH_DEMO_BOOK_SOURCE + " 2>&1; echo status=$?");
    EXPECT_NE(out.find("0 errors, 0 warnings"), std::string::npos) << out;
    EXPECT_NE(out.find("status=0"), std::string::npos);
}

// Both options of every choice, so that every branch of every chapter is played once.
TEST(DemoBook, EveryChapterOfTheCatalogueIsPackedAndPlaysToItsEndFromItsArchives) {
    PackedBook packed;
    const std::vector<Chapter> chapters = catalogueChapters();
    ASSERT_GE(chapters.size(), 10u);
    for (const Chapter& chapter : chapters) {
        const std::string archive = "book/" + chapter.Name();
        ASSERT_TRUE(packed.Has(archive)) << archive;
        const std::vector<std::string> entries = packed.Entries(archive);
        EXPECT_NE(std::find(entries.begin(), entries.end(), chapter.Name() + ".json"), entries.end())
            << archive;
        for (const std::string& dependency : packed.manifest->GetAllDependencies(archive))
            EXPECT_TRUE(packed.Has(dependency)) << archive << " needs " << dependency;
        for (const char* option : {"L", "R"}) {
            SCOPED_TRACE(archive + " choosing " + option);
            const std::string out = CommandOutput(
                std::string(VELORATH_BINARY) + " run --bundles " + VELORATH_DEMO_BUNDLES + " --bundle " +
                archive + " --tap-every 2 --prompt Robin --choose " + option + " 2>&1");
            EXPECT_NE(out.find("\"event\": \"ScriptEnd\""), std::string::npos) << out;
            EXPECT_NE(out.find("\"reason\": \"end\""), std::string::npos);
            EXPECT_EQ(out.find("\"level\": \"warning\""), std::string::npos) << out;
            EXPECT_EQ(out.find("\"level\": \"error\""), std::string::npos) << out;
        }
    }
}

TEST(DemoBook, TheMenuArchivesHoldWhatTheMenusAskFor) {
    PackedBook packed;
    const json books = catalogue();

    // Names and descriptions of every chapter, as chapter selection reads them.
    ASSERT_TRUE(packed.Has(ChapterNames::BundleName));
    std::string error;
    const std::optional<ChapterNames> names = ChapterNames::FromJson(
        packed.Read(ChapterNames::BundleName, std::string(ChapterNames::AssetName) + ".json"), error);
    ASSERT_TRUE(names) << error;
    // A cover per chapter and a locked cover per book; both thumbnails of every CG.
    ASSERT_TRUE(packed.Has("cgthumbnail"));
    const std::vector<std::string> thumbnails = packed.Entries("cgthumbnail");
    auto holds = [](const std::vector<std::string>& entries, const std::string& entry) {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    std::set<std::string> cgBooks;
    for (const json& category : books["category_list"]) {
        const int categoryId = category["category_id"];
        for (const json& book : category["book_list"]) {
            const std::string id = std::to_string(book["book_id"].get<int>());
            SCOPED_TRACE("book " + id);
            EXPECT_EQ(packed.Entries("bookcover/bk" + id + "_locked"),
                      std::vector<std::string>{"bk" + id + "_locked.png"});
            for (int c = 1; c <= book["total_chapter"].get<int>(); ++c) {
                const std::string cover = "bk" + id + "_ch" + std::to_string(c);
                EXPECT_EQ(packed.Entries("bookcover/" + cover), std::vector<std::string>{cover + ".png"});
                EXPECT_FALSE(names->getName(book["book_id"], c).empty()) << cover;
                EXPECT_FALSE(names->getDescription(book["book_id"], c).empty()) << cover;
            }
            if (categoryId >= 3 && categoryId <= 7) {
                const std::string cg = book["book_name"];
                cgBooks.insert(cg);
                EXPECT_EQ(book["total_chapter"], 1);
                EXPECT_TRUE(holds(thumbnails, cg + "_thumb.png")) << cg;
                EXPECT_TRUE(holds(thumbnails, cg + "_thumb_blur.png")) << cg;
            }
        }
    }
    EXPECT_EQ(cgBooks.size(), 5u);

    // Every CG is unlocked by the story, under its book's name; every affinity key of the dictionary is
    // earned in the chapter it names, and each love interest can reach the hidden chapter's amount.
    std::set<std::string> unlockedCGs;
    std::map<std::string, std::pair<int, int>> earned;
    for (const Chapter& chapter : catalogueChapters())
        forEachCommand(packed, chapter, [&](const json& command) {
            if (command["type"] == "UnlockCGCommand")
                unlockedCGs.insert(command["CGName"].get<std::string>());
            if (command["type"] == "AddAffinityCommand")
                earned[command["KeyTitle"].get<std::string>()] = {chapter.book, chapter.chapter};
        });
    EXPECT_EQ(unlockedCGs, cgBooks);

    ASSERT_TRUE(packed.Has("affinity"));
    auto dictionary =
        AffinityDictionary::FromJson(packed.Read("affinity", "AffinityDictionary_Book1.json"), error);
    ASSERT_TRUE(dictionary) << error;
    auto unlocks =
        UnlockableKeyDictionary::FromJson(packed.Read("affinity", "Unlockables_Book1.json"), error);
    ASSERT_TRUE(unlocks) << error;
    std::map<int, int> most;
    for (const AffinityKey& key : dictionary->affinityKeys) {
        EXPECT_EQ(earned[key.key], std::make_pair(key.book, key.chapter)) << key.key;
        most[key.AffinityTarget] += key.AffinityAmount;
    }
    ASSERT_FALSE(unlocks->unlockableKeys.empty());
    for (const UnlockableKey& rule : unlocks->unlockableKeys) {
        EXPECT_LE(rule.AffinityAmount, most[rule.AffinityTarget]) << rule.key;
        EXPECT_LE(most[rule.AffinityTarget], dictionary->Total);
    }
}

// The reference server with the demo book, its catalogue and a database of the test's own.
class DemoBookServer : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(scratch);
        devserver::ServerOptions options;
        options.dbPath = (scratch / "game.db").string();
        options.catalogPath = VELORATH_DEMO_CATALOG;
        options.contentDir = VELORATH_DEMO_BUNDLES;
        options.durableCommits = false;
        options.log = [](std::string_view) {};
        started = devserver::GameServer::Start(options);
        ASSERT_TRUE(started.server) << started.error;
        client = std::make_unique<httplib::Client>("127.0.0.1", started.server->Port());
    }
    void TearDown() override {
        if (started.server)
            started.server->Stop();
        fs::remove_all(scratch);
    }

    json Post(const std::string& endpoint, httplib::Params fields) {
        fields.emplace("app_version", "1.0.0");
        fields.emplace("platform_type", "a");
        fields.emplace("language_code", "en");
        auto reply = client->Post("/Vantrel/public/index.php/v1/" + endpoint, fields);
        EXPECT_TRUE(reply && reply->status == 200) << endpoint;
        return reply ? json::parse(reply->body, nullptr, false) : json();
    }
    json Login(const std::string& userId) {
        return Post("acc/getAccount", {{"user_id", userId}, {"facebook_id", ""}});
    }

    const fs::path scratch = fs::path(testing::TempDir()) / ("demo_book_" + std::to_string(getpid()));
    devserver::GameServer::Started started;
    std::unique_ptr<httplib::Client> client;
    engine::Harness h;
};

// The catalogue and a new account as the game reads them: the story book first, the five CG books in the
// gallery's categories, the prologue, and the hidden chapter locked by the key its unlock rules write.
TEST_F(DemoBookServer, TheGameReadsTheCatalogueAndTheHiddenChapter) {
    const json account = Login("");
    ASSERT_TRUE(PlayerAccount::Instance()->ApplyAccountReply(account));
    BookList* books = BookList::Instance();
    ASSERT_TRUE(books->ApplyJson(Post("book/getBookList", {{"user_id", account["user_id"].get<std::string>()},
                                                           {"token", account["token"].get<std::string>()}})));
    ASSERT_TRUE(books->category_list && !books->category_list->empty());
    const Category& first = books->category_list->front();
    EXPECT_EQ(first.category_id, 1);
    ASSERT_EQ(first.book_list.size(), 1u);
    EXPECT_EQ(first.book_list[0].book_id, 1);
    EXPECT_GE(first.book_list[0].released_chapter, 4);
    std::set<int> cgCategories;
    for (const Category& category : *books->category_list)
        if (category.category_id >= 3 && category.category_id <= 7 && category.book_list.size() == 1)
            cgCategories.insert(category.category_id);
    EXPECT_EQ(cgCategories, (std::set<int>{3, 4, 5, 6, 7}));
    ASSERT_NE(books->TryFindBook(0), nullptr);
    EXPECT_EQ(books->TryFindBook(0)->released_chapter, 1);

    PlayerAccount* player = PlayerAccount::Instance();
    EXPECT_EQ(player->GetSaveData(1, 1)->progressStatus(), Progress::Unlocked);
    const std::shared_ptr<ChapterStatus> hidden = player->GetSaveData(1, 4);
    EXPECT_EQ(hidden->requiredKey, "bk1_ch4_lighthouse");
    EXPECT_EQ(hidden->progressStatus(), Progress::Locked);
    std::string error;
    std::ifstream rules(std::string(VELORATH_DEMO_BOOK_SOURCE) + "/affinity/Unlockables_Book1.json");
    std::stringstream text;
    text << rules.rdbuf();
    auto unlocks = UnlockableKeyDictionary::FromJson(text.str(), error);
    ASSERT_TRUE(unlocks) << error;
    for (const UnlockableKey& rule : unlocks->unlockableKeys)
        EXPECT_EQ(rule.key, hidden->requiredKey);

    // The content folder the game downloads from is the packed book.
    auto manifest = client->Head("/vantrel2bundle/Android/1.0.0/1.0.0");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->status, 200);
}

// Chapter 2 played against the server by a player who sided with one love interest before: siding with
// them again reaches 20 points and unlocks the hidden chapter; one scene short of it does not.
TEST_F(DemoBookServer, SidingWithALoveInterestUnlocksTheHiddenChapter) {
    struct Case {
        const char* option;
        const char* earlier;  // the affinity keys earned in the prologue and chapter 1
        bool unlocks;
    };
    const Case cases[] = {
        {"L", " --key bk0_ch1_maren=1 --key bk1_ch1_maren=1", true},
        {"R", " --key bk0_ch1_ilias=1 --key bk1_ch1_ilias=1", true},
        {"L", " --key bk0_ch1_maren=1 --key bk1_ch1_ilias=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + c.earlier);
        // The runner keeps its player profile in a data folder of the test's own.
        const std::string out = CommandOutput(
            "env XDG_DATA_HOME=" + scratch.string() + " " + VELORATH_BINARY + " run --bundles " +
            VELORATH_DEMO_BUNDLES + " --bundle book/bk1_ch2 --tap-every 2 --prompt Robin --choose " +
            c.option + " --affinity " + VELORATH_DEMO_BOOK_SOURCE + "/affinity --server " +
            started.server->BaseUrl() + " --chapter 1,2" + c.earlier + " 2>&1");
        ASSERT_NE(out.find("\"reason\": \"end\""), std::string::npos) << out;
        EXPECT_EQ(out.find("You have unlocked a hidden chapter!") != std::string::npos, c.unlocks) << out;
        const std::string marker = "\"event\": \"LoggedIn\", \"user_id\": \"";
        const std::size_t at = out.find(marker);
        ASSERT_NE(at, std::string::npos);
        const std::string userId = out.substr(at + marker.size(), 36);
        std::string stored;
        const json account = Login(userId);
        for (const json& key : account["bookDependencyData"])
            if (key["dependency_key"] == "bk1_ch4_lighthouse")
                stored = key["dependency_value"];
        EXPECT_EQ(stored, c.unlocks ? "unlocked" : "");
    }
}
