// The story scene's driver as the scene wires it: the chapter's archive from the packaged copies, the
// first row or the saved one by the kind of run, the progress it records, the controls it brings in,
// and the network alert when the archive does not come.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/ads/PlacementAds.h"
#include "engine/ads/UnitAds.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/Hash128.h"
#include "engine/net/LoopbackFrames.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "game/account/GameConfig.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/affinity/Affinity.h"
#include "game/content/AssetBundleManager.h"
#include "game/content/LoadingBar.h"
#include "game/popup/PopupManager.h"
#include "game/rewards/Admob.h"
#include "game/story/ChapterCompletePanel.h"
#include "game/story/DialogueSystem.h"
#include "game/story/Story.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/StoryScene.h"

namespace {

namespace fs = std::filesystem;
using Type = GameStatus::ChapterType;

// Builds the story scene on a harness, makes a saved chapter current, then steps time to see which
// rows play, what progress is recorded and which controls come in. A test's usual order is
// useChapter, which packs a script and lists its archive in the manifest, then install, which
// writes those bytes to the data folder, then start, which prepares the account and builds the
// scene. Leaving install until after start is how the missing archive is staged. Rows arrive in
// `played` through a handler that start adds. Settings, the analytics client and the preferences
// store are process-wide, so SetUp points them at this fixture and TearDown undoes that.
constexpr const char* kChapter = R"({"id": "bk1_ch1", "commandBlocks": [
    {"ID": 10, "commands": [{"type": "LineEndCommand"}]},
    {"ID": 20, "commands": [{"type": "LineEndCommand"}]},
    {"ID": 30, "commands": [{"type": "LineEndCommand"}]},
    {"ID": 40, "commands": [{"type": "LineEndCommand"}]},
    {"ID": 50, "commands": [{"type": "LineEndCommand"}]}]})";

// Keeps events as JSON values of its own, since the name and parameters are passed as views that
// need not outlast the call. Tests can then compare a whole parameter object at once, so an extra
// parameter fails as surely as a missing one.
struct Recorder : engine::AnalyticsClient {
    void LogEvent(std::string_view name, std::span<const engine::AnalyticsParameter> parameters) override {
        // Starts as an object so that an event without parameters is recorded as {} and not as
        // null.
        nlohmann::json values = nlohmann::json::object();
        for (const auto& p : parameters)
            values[p.name] = p.value;
        events.push_back({{"name", std::string(name)}, {"parameters", values}});
    }
    std::vector<nlohmann::json> events;
};

class StoryDriverTest : public ::testing::Test {
protected:
    // The process id and the test's name keep runs side by side out of each other's folders. A
    // parameterized test has a slash in its name, which puts its root one folder deeper.
    fs::path root =
        fs::path(testing::TempDir()) / ("velorath_story_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Copied while the fixture is constructed, before SetUp changes the current settings in place.
    engine::Settings savedSettings = engine::Settings::Current();
    engine::LogCapture log;
    engine::Harness harness;
    // Refers into `harness`, which therefore has to be declared before it.
    engine::Engine& eng = harness.engine();
    Recorder analytics;
    engine::MemoryKeyValueStore prefs;
    StoryScene scene;
    std::vector<int> played;
    std::string archive;

    void SetUp() override {
        fs::remove_all(root);
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("PLATFORM", "Android");
        // No content server: the archives come as the copies packaged with the game.
        settings.Set("ASSETBUNDLE_SERVER_URL", "");
        settings.Set("CONTENT_DATA_DIR", (root / "data").string());
        settings.Set("CONTENT_CACHE_DIR", (root / "cache").string());
        GameConfig::Instance()->ApplyJson(nlohmann::json{{"patch_version", "1.0.0"}});
        // A default chapter of five rows; a test that needs another script calls useChapter again
        // before install and start, which replaces both the archive and the manifest.
        useChapter(kChapter);
        engine::Analytics::SetClient(&analytics);
        engine::PlayerPrefs::SetStore(&prefs);
    }
    void TearDown() override {
        // The client and the store are members of this fixture, so the global pointers to them
        // must be gone before it is destroyed.
        engine::Analytics::SetClient(nullptr);
        engine::PlayerPrefs::SetStore(nullptr);
        engine::Settings::SetCurrent(savedSettings);
        fs::remove_all(root);
    }

    // The chapter's archive as the manifest lists it; install() puts it where the game finds it.
    void useChapter(const std::string& script, const std::string& epilogue = "") {
        engine::ArchiveWriter writer;
        writer.Add("bk1_ch1.json", script);
        if (!epilogue.empty())
            writer.Add("epilogue.json", epilogue);
        std::string error;
        archive = writer.Finish(error).value_or("");
        // A failed assertion leaves just this helper, not the test that called it; the manifest
        // then stays as it was.
        ASSERT_FALSE(archive.empty()) << error;
        auto manifest = std::make_shared<engine::AssetBundleManifest>();
        // The hash is taken over the very bytes that install() writes, so the file and the
        // manifest agree as long as both come from the same useChapter call.
        manifest->Set("book/bk1_ch1", engine::Hash128::Of(archive), {});
        AssetBundleManager::Instance()->UseManifest(manifest);
    }
    void install() {
        // Follows the settings made in SetUp: the data folder, the platform's name, then the
        // archive's name as the manifest has it.
        const fs::path path = root / "data" / "Android" / "book" / "bk1_ch1";
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete when
        // install() returns. Binary mode keeps the bytes as they were hashed.
        std::ofstream(path, std::ios::binary) << archive;
    }
    // The chapter in progress up to `chapterIndex`, made current for a run of that kind, and the scene.
    void start(Type type, int chapterIndex) {
        PlayerAccount* account = PlayerAccount::Instance();
        // The progress goes in as a server reply would bring it, and must be there before
        // GetSaveData looks up book 1, chapter 1 just below.
        account->ApplyAccountReply(nlohmann::json{
            {"user_id", "u1"},
            {"bookStatusData", {{{"book_id", 1}, {"chapter_id", 1}, {"chapter_index", chapterIndex}}}}});
        GameStatus::Instance()->CurrentChapter = account->GetSaveData(1, 1);
        GameStatus::Instance()->SetCurrentChapterType(type);
        PersistentOverlay::Build(eng);
        scene = StoryScene::Build(eng);
        // Added once the scene exists but before the harness steps, so the first entry in `played`
        // is the first row of the run.
        scene.dialogueSystem->RowPlaying.Add([this](int row) { played.push_back(row); });
    }
    engine::FadeGroup* group(engine::Button* button) {
        return button->gameObject()->GetComponent<engine::FadeGroup>();
    }
};

// One kind of run and what it should do: `savedRow` is the progress the account starts with,
// `firstRow` the row that should play first. `logsStart` and `tracks` are separate because a story
// under way records its progress without logging another start.
struct RunCase {
    const char* name;
    Type type;
    int savedRow;
    int firstRow;
    bool logsStart;
    bool tracks;
    bool menuButton;
    bool dialogueToggle;
};

class StoryDriverRuns : public StoryDriverTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(StoryDriverRuns, StartRecordAndShowTheirControlsByTheKindOfRun) {
    const RunCase& c = GetParam();
    install();
    start(c.type, c.savedRow);

    // One second is enough for the first row to play, but too short for the menu button's fade to
    // finish.
    harness.StepFor(1);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), c.firstRow);
    if (c.logsStart) {
        ASSERT_EQ(analytics.events.size(), 1u);
        EXPECT_EQ(analytics.events[0]["name"], "start_chapter");
        EXPECT_EQ(analytics.events[0]["parameters"],
                  (nlohmann::json{{"book_id", 1}, {"chapter_id", 1}, {"complete_count", 0}}));
    } else {
        EXPECT_TRUE(analytics.events.empty());
    }
    // The next row, as a tap after the line end.
    harness.StepFor(1);
    scene.dialogueSystem->ScreenClick();
    // Brings the time since the start to 1 + 1 + 1.5 = 3.5 s, beyond the 2.3 s that the controls
    // take to come in, so the checks below see their final state.
    harness.StepFor(1.5);
    const int now = played.back();
    // Row IDs are 10 apart, and the run saved at 40 still has row 50 to go on to.
    EXPECT_EQ(now, c.firstRow + 10);
    // The CG replay shows the difference: it plays 10 and 20 while the saved index stays at 40.
    EXPECT_EQ(GameStatus::Instance()->CurrentChapter->chapter_index, c.tracks ? now : c.savedRow);
    // The store is new for each test, so getting the default -1 back means that the run never
    // wrote the key.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Story::PersistKey_ResumeBookID, -1), c.tracks ? 1 : -1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Story::PersistKey_ResumeChapterID, -1), c.tracks ? 1 : -1);

    // 0.5 s, then 1.2 s, then a 0.6 s fade after the first row.
    engine::FadeGroup* menu = group(scene.menuButton);
    engine::FadeGroup* toggle = group(scene.dialogueToggle);
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_EQ(menu->alpha, c.menuButton ? 1 : 0);
    EXPECT_EQ(menu->interactable, c.menuButton);
    EXPECT_EQ(toggle->alpha, c.dialogueToggle ? 1 : 0);
    EXPECT_EQ(toggle->interactable, c.dialogueToggle);
}

// The CG replay has 40 saved and still begins at 10. The prologue logs and tracks like a new story
// but brings in neither control.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoryDriverRuns,
    ::testing::Values(RunCase{"NewStory", Type::Story, 0, 10, true, true, true, false},
                      RunCase{"StoryUnderWay", Type::Story, 40, 40, false, true, true, false},
                      RunCase{"CGReplay", Type::CG, 40, 10, false, false, true, true},
                      RunCase{"Prologue", Type::Prologue, 0, 10, true, true, false, false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(StoryDriverTest, AnArchiveThatDoesNotComeAsksAgainAfterTheNetworkAlert) {
    // Started without install(), and with no content server set, so the archive cannot be found.
    start(Type::Story, 0);
    harness.StepFor(1);
    PopupManager* popups = PopupManager::Instance();
    ASSERT_NE(popups->ActivePopup(), nullptr);
    EXPECT_EQ(popups->ActivePopup()->Title(), "Opps");
    EXPECT_TRUE(played.empty());
    // The alert can be answered: nothing of the loading overlay lies over it.
    EXPECT_EQ(PersistentOverlay::PressablePopup(), popups->ActivePopup());

    // The archive appears while the alert is still up; pressing the button is what makes the game
    // look again.
    install();
    ASSERT_TRUE(popups->ActivePopup()->Press("Okay"));
    harness.StepFor(1);
    // Compares the whole list, so the retry must play the first row exactly once.
    EXPECT_EQ(played, std::vector<int>{10});
}

TEST_F(StoryDriverTest, ASavedRowTheChapterNoLongerHasStartsItFromItsFirstRow) {
    install();
    // 45 falls between rows 40 and 50 and is the ID of neither.
    start(Type::Story, 45);
    harness.StepFor(1);
    EXPECT_TRUE(
        log.ContainsSubstring(engine::LogLevel::Warning, "row 45 of the saved progress is not in 'bk1_ch1'"));
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), 10);
    // The stale 45 is overwritten as soon as the first row plays, so the next resume finds a row
    // that exists.
    EXPECT_EQ(GameStatus::Instance()->CurrentChapter->chapter_index, 10);
}

// The fast-forward that looked for the row went on into the chapter's epilogue and gave up there.
TEST_F(StoryDriverTest, ASavedRowMissingFromTheEpilogueTooStartsTheChapterNotTheEpilogue) {
    // Row 20 hands over to the epilogue, whose one row is 50, so a search for 45 runs through both
    // scripts without a match.
    useChapter(
        R"({"id": "bk1_ch1", "commandBlocks": [
                   {"ID": 10, "commands": [{"type": "LineEndCommand"}]},
                   {"ID": 20, "commands": [{"type": "PlayDialogueCommand", "script": "epilogue"}]}]})",
        R"({"id": "epilogue", "commandBlocks": [{"ID": 50, "commands": [{"type": "LineEndCommand"}]}]})");
    install();
    start(Type::Story, 45);
    harness.StepFor(1);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), 10);
    // Row 10 alone would not tell which script is loaded; the id shows that the restart went back
    // to the chapter.
    EXPECT_EQ(scene.dialogueSystem->dialogText->id, "bk1_ch1");
    EXPECT_FALSE(scene.dialogueSystem->End());
}

// The chapter's second row is the chapter-complete effect, with the panel on or off; the primary ad
// network has nothing to show, so the secondary one is asked.
class CompleteRowTest : public StoryDriverTest, public ::testing::WithParamInterface<bool> {
protected:
    int evaluations = 0;

    void playToTheCompleteRow() {
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("FB_INTERSTITIAL_PLACEMENT_ID", "fb-interstitial");
        settings.Set("ADMOB_APP_ID", "admob-app");
        settings.Set("ADMOB_INTERSTITIAL_AD_UNIT_ID", "admob-interstitial");
        // The test networks are shared instances, so both answers are set here and not left to
        // what an earlier test chose.
        engine::ads::TestPlacementAdNetwork::Instance().testMode->fills = false;
        engine::ads::TestUnitAdNetwork::Instance().testMode->fills = true;
        // The parameter becomes the command's `enable` value; the effect row itself is in the
        // script either way.
        useChapter(std::string(R"({"id": "bk1_ch1", "commandBlocks": [
            {"ID": 10, "commands": [{"type": "LineEndCommand"}]},
            {"ID": 20, "commands": [{"type": "ParticleEffectCommand", "effectType": "completeChapter",
                                     "enable": )") +
                   (GetParam() ? "true" : "false") + R"(}, {"type": "LineEndCommand"}]}]})");
        install();
        start(Type::Story, 0);
        Affinity::Instance()->Evaluated.Add([this](const std::vector<int>&) { ++evaluations; });
        // Waits out the 2.3 s of the menu button's entrance. The assertion that follows proves the
        // button was fully in, without which finding it hidden later would say nothing about the
        // effect.
        harness.StepFor(2.5);
        ASSERT_EQ(group(scene.menuButton)->alpha, 1);
        scene.dialogueSystem->ScreenClick();
        harness.StepFor(2);
    }
};

TEST_P(CompleteRowTest, EvaluatesAffinityPreloadsTheInterstitialAndItsPanelReportsTheChapter) {
    playToTheCompleteRow();
    EXPECT_EQ(evaluations, 1);
    // The text has to match the logged message exactly, its spelling included.
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Info, "FB Interstatial ad failed to load with error: No fill"));
    ASSERT_NE(Admob::Instance(), nullptr);
    EXPECT_TRUE(Admob::Instance()->InterstitialIsLoaded());
    engine::FadeGroup* menu = group(scene.menuButton);
    // The menu button goes away whether the panel is enabled or not; the panel alone follows the
    // parameter.
    EXPECT_FALSE(menu->interactable);
    EXPECT_EQ(menu->alpha, 0);
    EXPECT_EQ(scene.completePanel->gameObject()->ActiveSelf(), GetParam());
    // With the effect off there is no panel to press, so the rest applies to the On case.
    if (!GetParam())
        return;

    // Continue reports the chapter; with no server to hear it, the alert offers to try again, and
    // nothing covers it.
    engine::Settings::Current().Set("GAME_SERVER_URL", "http://127.0.0.1:9/");
    ASSERT_TRUE(scene.completePanel->PressContinue());
    PopupManager* popups = PopupManager::Instance();
    // The request fails over a real connection, so the frames are stepped together with the
    // loopback traffic, up to 600 of them, until the alert is there.
    ASSERT_TRUE(engine::StepUntilWithLoopback(
        harness, [&] { return popups->ActivePopup() != nullptr; }, 600));
    EXPECT_EQ(popups->ActivePopup()->Title(), "Opps");
    harness.StepFor(0.5);
    EXPECT_EQ(PersistentOverlay::PressablePopup(), popups->ActivePopup());
}

// The dialogue toggle of a CG replay: hiding lets taps through at once, showing takes them again only
// once the layer is back.
TEST_F(StoryDriverTest, TheDialogueToggleHidesAndShowsTheDialogueLayerWithTheMenuButton) {
    install();
    start(Type::CG, 0);
    // Past the 2.3 s entrance, since the toggle has to be interactable before it can be used.
    harness.StepFor(2.5);
    engine::FadeGroup* layer = scene.story->DialogueCanvas.Get();
    engine::FadeGroup* menu = group(scene.menuButton);
    ASSERT_TRUE(group(scene.dialogueToggle)->interactable);

    scene.dialogueToggle->onClick.Invoke();
    // Checked without a step in between: input must be released by the click itself and not by the
    // fade that follows.
    for (engine::FadeGroup* g : {layer, menu})
        EXPECT_FALSE(g->blocksInput);
    harness.StepFor(0.25);
    for (engine::FadeGroup* g : {layer, menu})
        EXPECT_EQ(g->alpha, 0);

    scene.dialogueToggle->onClick.Invoke();
    // Partway through the fade back in, where neither group may take taps yet.
    harness.StepFor(0.1);
    for (engine::FadeGroup* g : {layer, menu})
        EXPECT_FALSE(g->blocksInput);
    // 0.1 + 0.15 s makes the same 0.25 s that the hiding was given; by then the groups are opaque
    // and take input again.
    harness.StepFor(0.15);
    for (engine::FadeGroup* g : {layer, menu}) {
        EXPECT_EQ(g->alpha, 1);
        EXPECT_TRUE(g->blocksInput);
    }
}

// A CG replay has nothing to report; the effect took the menu button away, so it comes back, over the
// panel, as the way out.
TEST_F(StoryDriverTest, ACGReplayThatReachesTheCompletePanelLeavesByTheMenuButton) {
    useChapter(R"({"id": "bk1_ch1", "commandBlocks": [
        {"ID": 10, "commands": [{"type": "LineEndCommand"}]},
        {"ID": 20, "commands": [{"type": "ParticleEffectCommand", "effectType": "completeChapter",
                                 "enable": true}, {"type": "LineEndCommand"}]}]})");
    install();
    start(Type::CG, 0);
    bool left = false;
    scene.story->LeftForMenu.Add([&] { left = true; });
    harness.StepFor(2.5);
    scene.dialogueSystem->ScreenClick();
    harness.StepFor(1);
    engine::FadeGroup* menu = group(scene.menuButton);
    // Confirms that the effect hid the button, so that its return after Continue is a real change.
    ASSERT_EQ(menu->alpha, 0);
    ASSERT_TRUE(scene.completePanel->PressContinue());
    harness.StepFor(1);
    EXPECT_EQ(menu->alpha, 1);
    EXPECT_TRUE(menu->interactable);
    // Continue alone does not leave a replay; it takes the press on the menu button below.
    EXPECT_FALSE(left);

    const engine::Vec2 onMenu{120, 1000};
    // The hit test has to find the button and not the panel, which shows that the button lies on
    // top at that point.
    ASSERT_EQ(eng.Input().HitTest(onMenu)->gameObject(), scene.menuButton->gameObject());
    // Goes through the input queue instead of invoking onClick, because a direct call would
    // succeed even with the button covered. Both events are handled in the single step below.
    eng.Input().QueuePointerDown(onMenu);
    eng.Input().QueuePointerUp(onMenu);
    harness.Step();
    EXPECT_TRUE(left);
}

// Resumed on its last row, a chapter is on the chapter-complete panel at once, before the menu button's
// first fade-in would bring the button back over it.
TEST_F(StoryDriverTest, AChapterResumedOnItsCompleteRowKeepsTheMenuButtonAway) {
    useChapter(R"({"id": "bk1_ch1", "commandBlocks": [
        {"ID": 10, "commands": [{"type": "LineEndCommand"}]},
        {"ID": 20, "commands": [{"type": "ParticleEffectCommand", "effectType": "completeChapter",
                                 "enable": true}, {"type": "LineEndCommand"}]}]})");
    install();
    start(Type::Story, 20);
    // Longer than the 2.3 s after which the ordinary entrance would have finished, so a fade that
    // was merely delayed behind the panel would show up here.
    harness.StepFor(3);
    ASSERT_TRUE(scene.completePanel->gameObject()->ActiveSelf());
    engine::FadeGroup* menu = group(scene.menuButton);
    EXPECT_EQ(menu->alpha, 0);
    EXPECT_FALSE(menu->interactable);
}

INSTANTIATE_TEST_SUITE_P(Panel, CompleteRowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the instances Off and On; by default they would be numbered.
                             return info.param ? "On" : "Off";
                         });

}  // namespace
