/*
 * Loads the game's scenes one after another through the scene loader and checks that the overlay
 * of popups, loading display and notices outlives the switches and keeps taps from the scene while
 * something is up. The scenes are registered and the overlay is built before a test body runs, and
 * the tests then step frames and compare the shared instances with the overlay built at the start.
 * The last test runs on the menu fixture with its server: it makes a save fail by changing the
 * server URL, then puts the URL back before answering the alert, so that the retry succeeds.
 */
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/loading/SceneRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/content/LoadingBar.h"
#include "game/content/SceneLoader.h"
#include "game/popup/NetworkAlert.h"
#include "game/popup/NotificationBar.h"
#include "game/popup/PopupManager.h"
#include "game/startup/LoginPage.h"
#include "game/story/DialogueSystem.h"
#include "game/text/DialogueBoxManager.h"
#include "scenes/MenuGameFixture.h"
#include "scenes/PersistentOverlay.h"

namespace {

// Runs the scenes and the overlay on a bare harness, with no game server behind them.
class GameScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameScenes::Register(eng.Scenes(), ".");
        overlay = PersistentOverlay::Build(eng);
    }
    // Loads a scene through the game's loader and steps until it is switched in.
    void load(const char* name) {
        // The switch is recognised by the scene object and not by its name, so loading Story over
        // Story also counts as a change.
        engine::Scene* before = eng.ActiveScene();
        SceneLoader::Instance()->LoadScene(name);
        // A failed ASSERT_TRUE returns from this helper only; the test that called it goes on to
        // its next statement.
        ASSERT_TRUE(harness.StepUntil([&] { return eng.ActiveScene() != before; }, 200)) << name;
        EXPECT_EQ(eng.ActiveScene()->Name(), name);
    }

    // Members are built from top to bottom and destroyed in reverse. The log capture comes first
    // so that it is there before the engine starts and after it has gone, and eng must follow
    // harness because it refers into it.
    engine::LogCapture log;
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    PersistentOverlay overlay;
};

TEST_F(GameScenesTest, TheThreeScenesLoadAndTheOverlayCarriesOn) {
    EXPECT_EQ(eng.Scenes().Names(), (std::vector<std::string>{"Login", "MainMenu", "Story"}));
    load(GameScenes::Login);
    EXPECT_NE(eng.FindObjectOfType<LoginPage>(), nullptr);

    load(GameScenes::Story);
    DialogueSystem* first = eng.FindObjectOfType<DialogueSystem>();
    ASSERT_NE(first, nullptr);
    DialogueBoxManager* firstBoxes = eng.FindObjectOfType<DialogueBoxManager>();
    ASSERT_NE(firstBoxes, nullptr);
    EXPECT_EQ(firstBoxes->AvailableDialogs.size(), 5u);

    // Loading the story over itself builds a scene of its own: its boxes go to its own manager.
    engine::Handle<DialogueBoxManager> oldBoxes(firstBoxes);
    load(GameScenes::Story);
    // The handle turns false when its object is destroyed, so it can still be asked after the old
    // scene is gone, where firstBoxes could not be used.
    EXPECT_FALSE(oldBoxes);
    DialogueBoxManager* boxes = eng.FindObjectOfType<DialogueBoxManager>();
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(boxes->AvailableDialogs.size(), 5u);
    // One system in all means that the first story scene was taken down and does not linger beside
    // the second.
    EXPECT_EQ(eng.FindObjectsOfType<DialogueSystem>().size(), 1u);

    load(GameScenes::MainMenu);
    EXPECT_EQ(eng.FindObjectOfType<DialogueSystem>(), nullptr);
    // These are the very objects built in SetUp, so four scene loads have neither destroyed nor
    // rebuilt them.
    EXPECT_EQ(PopupManager::Instance(), overlay.popups);
    EXPECT_EQ(LoadingBar::Instance(), overlay.loading);
    EXPECT_EQ(eng.FindObjectOfType<NotificationBar>(), overlay.notices);
    // The title screen's version check goes to a server that is not there; only that may fail.
    for (const engine::LogLine& line : log.Lines())
        if (line.level == engine::LogLevel::Error && line.text.find("Vantrel") == std::string::npos)
            ADD_FAILURE() << line.text;
}

TEST_F(GameScenesTest, TheOverlayIsBuiltOnceAndCatchesTapsWhileAPopupOrTheLoadingIsUp) {
    // A second Build returns the existing objects instead of stacking another overlay on top.
    PersistentOverlay again = PersistentOverlay::Build(eng);
    EXPECT_EQ(again.popups, overlay.popups);
    EXPECT_EQ(again.loading, overlay.loading);
    EXPECT_EQ(again.notices, overlay.notices);
    harness.Step();
    EXPECT_FALSE(PersistentOverlay::CatchesTaps());

    AlertPopup::ShowDefault({"Opps", "text", "Okay", nullptr});
    // Taps are caught from the call itself, before a frame is stepped.
    EXPECT_TRUE(PersistentOverlay::CatchesTaps());
    harness.StepFor(0.2);
    ASSERT_TRUE(overlay.popups->ActivePopup()->Press("Okay"));
    // Still up while it fades out.
    EXPECT_TRUE(PersistentOverlay::CatchesTaps());
    harness.StepFor(0.2);
    EXPECT_FALSE(PersistentOverlay::CatchesTaps());

    LoadingBar::ShowIcon();
    // The icon alone is enough to catch taps, without the picture, and both showing and hiding it
    // count at once.
    EXPECT_TRUE(PersistentOverlay::CatchesTaps());
    LoadingBar::HideIcon();
    EXPECT_FALSE(PersistentOverlay::CatchesTaps());
}

// A flow that keeps the loading overlay up while it asks (a save's retry) gets its answer by a click,
// and a click beside the popup reaches nothing below it.
TEST_F(GameScenesTest, APopupOverTheLoadingOverlayTakesItsClickWhileTheSceneTakesNone) {
    load(GameScenes::MainMenu);
    // With both the icon and the picture up, the loading overlay covers the scene completely in
    // use, and the alert has to stay reachable above it.
    LoadingBar::ShowIcon();
    LoadingBar::ShowImage();
    bool confirmed = false;
    AlertPopup::ShowDefault(
        {NetworkAlert::Title, NetworkAlert::Content, NetworkAlert::Button, [&] { confirmed = true; }});
    harness.StepFor(0.2);
    Popup* alert = overlay.popups->ActivePopup();
    ASSERT_NE(alert, nullptr);
    // A popup counts as pressable even though the loading overlay is up; the flows that wait for
    // an alert depend on this.
    EXPECT_EQ(PersistentOverlay::PressablePopup(), alert);
    auto* okay = alert->gameObject()->GetComponentInChildren<engine::Button>();
    ASSERT_NE(okay, nullptr);
    int sceneClicks = 0;
    // Counts only the clicks that hit no UI, which are the ones that would get through to the
    // scene.
    eng.Input().onClickAnywhere.Add([&](const engine::PointerEvent& event) { sceneClicks += !event.hitUI; });

    // This point lies beside the popup, so the click must neither answer the alert nor reach the
    // scene.
    eng.Input().QueuePointerDown({20, 20});
    eng.Input().QueuePointerUp({20, 20});
    harness.Step();
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(sceneClicks, 0);

    const engine::Rect button = okay->gameObject()->GetComponent<engine::RectTransform>()->WorldRect();
    // The rect starts at a corner, so half the size is added: a button at x 100 that is 60 wide is
    // pressed at 130.
    const engine::Vec2 middle{button.x + button.width / 2, button.y + button.height / 2};
    eng.Input().QueuePointerDown(middle);
    eng.Input().QueuePointerUp(middle);
    harness.Step();
    EXPECT_TRUE(confirmed);
    // The overlay stays up for the flow that raised it.
    EXPECT_TRUE(LoadingBar::IsLoading());
}

using SavedProgress = menutest::MenuGameFixture;

TEST_F(SavedProgress, AFailedSavesAlertIsAnsweredOverTheBusyIconAndItsRetryGoesThrough) {
    PlayerAccount* account = newPlayer();
    std::shared_ptr<ChapterStatus> record = account->GetSaveData(1, 1);
    const std::string server = engine::Settings::Current().GetString("GAME_SERVER_URL");
    // Nothing is expected to answer at this local address, so the save's request fails and raises
    // the alert.
    engine::Settings::Current().Set("GAME_SERVER_URL", "http://127.0.0.1:9/");
    account->SaveBookStatus(record, std::vector<KeyValuePair>{{"route", "go"}});
    ASSERT_TRUE(stepUntil([] { return PersistentOverlay::PressablePopup() != nullptr; }));
    EXPECT_EQ(PersistentOverlay::PressablePopup()->Title(), "Opps");
    EXPECT_TRUE(LoadingBar::Instance()->ShowingIcon());

    // The working address must be back before "Okay", because that answer sends the save again and
    // it would otherwise fail the same way.
    engine::Settings::Current().Set("GAME_SERVER_URL", server);
    ASSERT_TRUE(answerPopup("Okay"));
    // The value, the cached copy and the loading state are checked only when no save is pending,
    // as the retry takes several frames.
    ASSERT_TRUE(stepUntil([&] { return account->PendingSaves() == 0; }));
    EXPECT_EQ(account->GetKeyValue("route"), "go");
    // The copy kept in the preferences for an unsent save is removed once the server has taken it.
    EXPECT_FALSE(prefs.HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_FALSE(LoadingBar::IsLoading());
}

}  // namespace
