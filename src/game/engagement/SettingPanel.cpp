#include "game/engagement/SettingPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITweens.h"
#include "game/account/PlayerAccount.h"
#include "game/stage/SoundManager.h"

namespace {

constexpr const char* kMusicVolume = "MUSICVOLUME";
constexpr const char* kSfxVolume = "SFXVOLUME";
constexpr const char* kNotification = "NOTIFICATION";

}  // namespace

void SettingPanel::Awake() {
    fadeGroup = gameObject()->GetComponent<engine::FadeGroup>();
    engine::Handle<SettingPanel> self(this);
    if (engine::Slider* slider = musicVolumeSlider.Get())
        musicListener = slider->onValueChanged.Add([self](float v) {
            if (SettingPanel* panel = self.Get())
                panel->OnMusicVolumeChanged(v);
        });
    if (engine::Slider* slider = sfxVolumeSlider.Get())
        sfxListener = slider->onValueChanged.Add([self](float v) {
            if (SettingPanel* panel = self.Get())
                panel->OnSFXVolumeChanged(v);
        });
    if (engine::Toggle* toggle = notificationToggle.Get())
        notificationListener = toggle->onValueChanged.Add([self](bool on) {
            if (SettingPanel* panel = self.Get())
                panel->OnNotificationSettingChanged(on);
        });
}

void SettingPanel::OnDestroy() {
    if (engine::Slider* slider = musicVolumeSlider.Get())
        slider->onValueChanged.Remove(musicListener);
    if (engine::Slider* slider = sfxVolumeSlider.Get())
        slider->onValueChanged.Remove(sfxListener);
    if (engine::Toggle* toggle = notificationToggle.Get())
        toggle->onValueChanged.Remove(notificationListener);
}

void SettingPanel::OnEnable() {
    const std::string userID = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_UserID);
    if (!userID.empty())
        if (engine::RichTextLabel* label = UserIDLabel.Get())
            label->SetText(userID);
    // Setting a slider to a different value runs its handler, which stores the same value again.
    if (engine::Slider* slider = musicVolumeSlider.Get())
        slider->SetValue(engine::PlayerPrefs::GetFloat(kMusicVolume, 1));
    if (engine::Slider* slider = sfxVolumeSlider.Get())
        slider->SetValue(engine::PlayerPrefs::GetFloat(kSfxVolume, 1));
    if (engine::Toggle* toggle = notificationToggle.Get())
        toggle->SetIsOn(engine::PlayerPrefs::GetInt(kNotification, 1) > 0);
    if (engine::Button* button = FacebookLoginBtn.Get())
        button->interactable = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_FacebookID).empty();
}

void SettingPanel::OnDisable() {
    SaveVolumeSetting();
}

void SettingPanel::refreshSound() {
    // Only a sound service that is already there: the settings never start the music.
    if (SoundManager* sound = engine().FindObjectOfType<SoundManager>())
        sound->updateBGMusicStatus(VolumeFadeSeconds);
}

void SettingPanel::OnMusicVolumeChanged(float value) {
    engine::PlayerPrefs::SetFloat(kMusicVolume, value);
    refreshSound();
}

void SettingPanel::OnSFXVolumeChanged(float value) {
    engine::PlayerPrefs::SetFloat(kSfxVolume, value);
    refreshSound();
}

void SettingPanel::OnNotificationSettingChanged(bool value) {
    engine::PlayerPrefs::SetInt(kNotification, value ? 1 : 0);
}

void SettingPanel::SaveVolumeSetting() {
    if (const engine::Slider* slider = musicVolumeSlider.Get())
        engine::PlayerPrefs::SetFloat(kMusicVolume, slider->Value());
    if (const engine::Slider* slider = sfxVolumeSlider.Get())
        engine::PlayerPrefs::SetFloat(kSfxVolume, slider->Value());
    refreshSound();
}

void SettingPanel::OpenPanel() {
    if (isOpen)
        return;
    isOpen = true;
    gameObject()->SetActive(true);
    engine::FadeGroup* group = fadeGroup.Get();
    if (!group)
        return;
    engine().Tweens().Kill(group);
    engine::Handle<engine::FadeGroup> target(group);
    engine::TweenFade(*group, 1, FadeSeconds).OnComplete([target] {
        if (engine::FadeGroup* g = target.Get())
            g->interactable = true;
    });
}

void SettingPanel::ClosePanel() {
    if (!isOpen)
        return;
    isOpen = false;
    engine::FadeGroup* group = fadeGroup.Get();
    if (!group) {
        gameObject()->SetActive(false);
        return;
    }
    group->interactable = false;
    engine().Tweens().Kill(group);
    engine::Handle<SettingPanel> self(this);
    engine::TweenFade(*group, 0, FadeSeconds).OnComplete([self] {
        if (SettingPanel* panel = self.Get())
            panel->gameObject()->SetActive(false);
    });
}
