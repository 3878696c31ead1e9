/*
 * Opens the settings from the main screen and goes back, checking the state and its panel
 * together. The panel opens with the state, and the way back works only once the state's entry has
 * run, on real time.
 */
#include "game/menu/UIState_Main_Setting.h"

#include <gtest/gtest.h>

#include "engine/ui/FadeGroup.h"
#include "game/engagement/SettingPanel.h"
#include "game/menu/MenuFixture.h"

namespace {

class SettingStateTest : public MenuFixture {
protected:
    SettingPanel* panel = nullptr;

    void SetUp() override {
        MenuFixture::SetUp();
        engine::GameObject* object = engine::CreateUIObject(eng, "SettingPanel", canvas);
        // The panel starts hidden and transparent, so that only the state can have brought it up.
        object->SetActive(false);
        object->AddComponent<engine::FadeGroup>()->alpha = 0;
        panel = object->AddComponent<SettingPanel>();
        ui->SettingPanel = panel;
    }
};

TEST_F(SettingStateTest, TheStateOpensThePanelAndLetsTheWayBackWorkOnlyAfterItsEntry) {
    initMenu();
    // The main screen ignores the settings button until its own entry has run.
    harness.StepFor(0.7);
    mainState->ShowSettingPopup();
    ASSERT_EQ(ui->ActiveState(), settingState);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(panel->gameObject()->ActiveSelf());

    // The back button does nothing while the panel is still coming in, even with the game paused.
    eng.SetTimeScale(0);
    // GoToMain is refused at 0.6 s and accepted at 0.7 s.
    harness.StepFor(0.6);
    settingState->GoToMain();
    EXPECT_EQ(ui->ActiveState(), settingState);
    harness.StepFor(0.1);
    settingState->GoToMain();
    EXPECT_EQ(ui->ActiveState(), mainState);
    // The panel counts as closed at once, while its object stays active until the fade out has
    // ended.
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(settingState->IsActive());
    eng.SetTimeScale(1);
    harness.StepFor(SettingPanel::FadeSeconds);
    EXPECT_FALSE(panel->gameObject()->ActiveSelf());
}

}  // namespace
