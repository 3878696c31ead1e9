// The settings panel: what it shows when it opens, what it stores, and its fades.

#include "game/engagement/SettingPanel.h"

#include <gtest/gtest.h>

#include "engine/KeyValueStore.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITestScene.h"
#include "game/stage/SoundManager.h"

namespace {

using engine::GameObject;
using engine::PlayerPrefs;

// Builds the panel by hand: the group and the panel sit on one object, and the labels, sliders,
// toggle and button are its children. Tests that need saved values put them in the store before
// OpenPanel.
class SettingPanelTest : public engine::testing::UITestScene {
protected:
    // A new fixture is made for each test, so nothing saved by one test is seen by the next.
    engine::MemoryKeyValueStore store;
    GameObject* object = engine::CreateUIObject(eng, "SettingPanel", canvas);
    engine::FadeGroup* group = nullptr;
    SettingPanel* panel = nullptr;

    void SetUp() override {
        PlayerPrefs::SetStore(&store);
        // Inactive while the parts are added, so the panel does not wake before its fields are
        // set. It is also the closed state that ClosePanel must leave alone.
        object->SetActive(false);
        group = object->AddComponent<engine::FadeGroup>();
        group->alpha = 0;
        group->interactable = false;
        panel = object->AddComponent<SettingPanel>();
        panel->UserIDLabel = engine::CreateUIObjectAt(eng, "UserID", object, {600, 800, 700, 60})
                                 ->AddComponent<engine::RichTextLabel>();
        panel->musicVolumeSlider = slider("Music", 600);
        panel->sfxVolumeSlider = slider("SFX", 500);
        engine::Image* box = engine::CreateImage(eng, "Notification", object, {600, 400, 60, 60});
        panel->notificationToggle = box->gameObject()->AddComponent<engine::Toggle>();
        panel->FacebookLoginBtn = engine::CreateButton(eng, "Facebook", object, {600, 250, 400, 80});
    }
    // The store dies with the fixture, after TearDown, so PlayerPrefs has to let go of its pointer
    // here.
    void TearDown() override { PlayerPrefs::SetStore(nullptr); }

    // The track starts at x 600 and is 700 wide, so a value v lies at x = 600 + 700 v. The y given
    // is its lower edge, and y + 20 is its middle.
    engine::Slider* slider(const char* name, float y) {
        engine::Image* track = engine::CreateImage(eng, name, object, {600, y, 700, 40});
        return track->gameObject()->AddComponent<engine::Slider>();
    }
};

TEST_F(SettingPanelTest, AFirstOpeningShowsFullVolumesAndNotificationsOnAndStoresThemWhenHidden) {
    panel->OpenPanel();
    EXPECT_EQ(panel->musicVolumeSlider->Value(), 1);
    EXPECT_EQ(panel->sfxVolumeSlider->Value(), 1);
    EXPECT_TRUE(panel->notificationToggle->IsOn());
    EXPECT_TRUE(panel->FacebookLoginBtn->interactable);
    EXPECT_EQ(panel->UserIDLabel->Text(), "");

    panel->ClosePanel();
    // The panel is still active while it fades, so the hidden state can be checked only after the
    // full fade.
    harness.StepFor(SettingPanel::FadeSeconds);
    EXPECT_FALSE(object->ActiveSelf());
    // The fallback of -1 differs from the expected value, so a key that was never written fails
    // the check.
    EXPECT_EQ(store.GetFloat("MUSICVOLUME", -1), 1);
    EXPECT_EQ(store.GetFloat("SFXVOLUME", -1), 1);
    EXPECT_EQ(store.GetInt("NOTIFICATION", -1), 1);
}

TEST_F(SettingPanelTest, TheSavedValuesAreShownAndChangesAreStoredAtOnce) {
    store.SetString("USER_ID", "u-4711");
    store.SetFloat("MUSICVOLUME", 0.25f);
    store.SetFloat("SFXVOLUME", 0.5f);
    store.SetInt("NOTIFICATION", 0);
    panel->OpenPanel();
    // No step comes between the opening and these checks: OpenPanel itself has to fill in the
    // widgets.
    EXPECT_EQ(panel->UserIDLabel->Text(), "u-4711");
    EXPECT_EQ(panel->musicVolumeSlider->Value(), 0.25f);
    EXPECT_EQ(panel->sfxVolumeSlider->Value(), 0.5f);
    EXPECT_FALSE(panel->notificationToggle->IsOn());

    // The group takes input only once the fade is over, so the pointer has to wait for it.
    harness.StepFor(SettingPanel::FadeSeconds);
    // The player drags the music to 0.75 and switches notifications on.
    input.QueuePointerDown({600 + 700 * 0.75f, 620});
    input.QueuePointerUp({600 + 700 * 0.75f, 620});
    harness.Step();
    // The middle of the 60 x 60 toggle at (600, 400). The panel is not closed before the checks,
    // so the values must have been stored by the changes themselves.
    Click({630, 430});
    EXPECT_FLOAT_EQ(store.GetFloat("MUSICVOLUME"), 0.75f);
    EXPECT_EQ(store.GetInt("NOTIFICATION", -1), 1);
}

TEST_F(SettingPanelTest, OpeningTwiceRunsOneFadeAndClosingAClosedPanelDoesNothing) {
    // The panel was never opened, so closing it must not start a fade either.
    panel->ClosePanel();
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_FALSE(eng.Tweens().IsTweening(group));

    panel->OpenPanel();
    harness.StepFor(0.2);
    const float halfway = group->alpha;
    panel->OpenPanel();
    EXPECT_EQ(group->alpha, halfway);
    EXPECT_FALSE(group->interactable);
    harness.StepFor(0.2);
    // A restarted fade would still be on its way.
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable);

    // Closing halfway and opening again turns the fade round without hiding the panel.
    panel->ClosePanel();
    EXPECT_FALSE(group->interactable);
    harness.StepFor(0.2);
    // The fade-out is 0.2 s old here. The 0.4 s that follow run past its planned end, so a hide
    // left over from it would show up as an inactive object.
    panel->OpenPanel();
    harness.StepFor(0.4);
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_EQ(group->alpha, 1);
}

TEST_F(SettingPanelTest, ASavedFacebookIDDisablesTheLoginButton) {
    store.SetString("FACEBOOK_ID", "fb-1");
    panel->OpenPanel();
    harness.StepFor(SettingPanel::FadeSeconds);
    EXPECT_FALSE(panel->FacebookLoginBtn->interactable);
    int clicks = 0;
    panel->FacebookLoginBtn->onClick.Add([&] { ++clicks; });
    // The middle of the button. The fade is over, so the click can be refused only because of the
    // button's own state.
    Click({800, 290});
    EXPECT_EQ(clicks, 0);
}

TEST_F(SettingPanelTest, VolumeChangesReachThePlayingMusic) {
    SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    sound->ChangeBGMusic(engine::MakeAudioClip("theme", 60), 0);
    harness.Step();
    panel->OpenPanel();
    panel->musicVolumeSlider->SetValue(0.2f);
    panel->sfxVolumeSlider->SetValue(0.4f);
    // The manager's fields take the new volumes at once, while the playing track gets there
    // gradually.
    EXPECT_FLOAT_EQ(sound->BGMVolume, 0.2f);
    EXPECT_FLOAT_EQ(sound->SFXVolume, 0.4f);
    // The music fades to its new volume over 2 s.
    harness.StepFor(1);
    // Halfway through, the track is still on its way down from a louder volume.
    EXPECT_GT(sound->activeTrack->Volume(), 0.2f);
    harness.StepFor(1);
    EXPECT_FLOAT_EQ(sound->activeTrack->Volume(), 0.2f);
}

}  // namespace
