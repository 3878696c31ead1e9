// Taps on the story while a popup is up: neither a press on the screen nor a scripted tap gets
// through, and once "Okay" has closed the alert the next tap plays the next row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StoryLaunch.h"
#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "game/content/LoadingBar.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/popup/PopupManager.h"
#include "game/story/DialogueSystem.h"
#include "scenes/StoryScene.h"

namespace {

class StoryTapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StoryOptions options;
        options.script = std::string(VELORATH_TEST_DATA) + "/scripts/three_rows.json";
        ASSERT_TRUE(launch.LoadScript(options));
        launch.PrepareGame(eng);
        story = StoryScene::Build(eng, launch.Folder());
        system = story.dialogueSystem;
        story.dialogueSystem->RowPlaying.Add([this](int row) { rows.push_back(row); });
        launch.BeginPlayback(*story.dialogueSystem, options);
        // The first row is done after its line end.
        harness.StepFor(2);
    }
    void click(engine::Vec2 at) {
        eng.Input().QueuePointerDown(at);
        eng.Input().QueuePointerUp(at);
        harness.Step();
    }
    void scriptedTap() {
        eng.QueueFrameStartAction([this] { TapStory(system); });
        harness.Step();
    }

    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    StoryLaunch launch;
    StoryScene story;
    engine::Handle<DialogueSystem> system;
    std::vector<int> rows;
    // Above the panel: on the story's tap area, or on a popup's backdrop.
    const engine::Vec2 openScreen{960, 980};
    const engine::Vec2 okayButton{960, 360};
};

TEST_F(StoryTapsTest, ATapWhileTheAlertIsUpDoesNotAdvanceAndAfterOkayTheNextTapDoes) {
    ASSERT_EQ(rows, std::vector<int>{10});
    AlertPopup::ShowDefault({NetworkAlert::Title, NetworkAlert::Content, NetworkAlert::Button, nullptr});
    click(openScreen);
    scriptedTap();
    harness.StepFor(0.5);
    click(openScreen);
    scriptedTap();
    EXPECT_EQ(rows, std::vector<int>{10});

    click(okayButton);
    PopupManager* popups = PopupManager::Instance();
    ASSERT_NE(popups->ActivePopup(), nullptr);
    EXPECT_EQ(popups->ActivePopup()->PressedButton(), "Okay");
    // Still fading out: still in the way.
    scriptedTap();
    EXPECT_EQ(rows, std::vector<int>{10});
    harness.StepFor(0.2);
    EXPECT_EQ(popups->ActivePopup(), nullptr);

    click(openScreen);
    EXPECT_EQ(rows, (std::vector<int>{10, 20}));
    harness.StepFor(2);
    scriptedTap();
    EXPECT_EQ(rows, (std::vector<int>{10, 20, 30}));
}

TEST_F(StoryTapsTest, TheLoadingOverlayKeepsTapsAwayWhileItIsUp) {
    LoadingBar::ShowIcon();
    click(openScreen);
    scriptedTap();
    EXPECT_EQ(rows, std::vector<int>{10});
    LoadingBar::HideIcon();
    scriptedTap();
    EXPECT_EQ(rows, (std::vector<int>{10, 20}));
}

}  // namespace
