/*
 * Ties the panel's controls to the stored preferences. Awake attaches the listeners, OnEnable
 * fills the controls from storage, and the change handlers write new values back and have the
 * sound service refresh. Opening activates the object before fading in; closing fades out first
 * and then deactivates it, which leads to OnDisable and a last save of both volumes. The Facebook
 * login runs apart from this as a task spread over frames.
 */
#include "game/engagement/SettingPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITweens.h"
#include "game/account/PlayerAccount.h"
#include "game/content/LoadingBar.h"
#include "game/core/GameTrace.h"
#include "game/engagement/NotificationSwitch.h"
#include "game/popup/NetworkAlert.h"
#include "game/server/ServerOperations.h"
#include "game/stage/SoundManager.h"

namespace {

constexpr const char* kMusicVolume = "MUSICVOLUME";
constexpr const char* kSfxVolume = "SFXVOLUME";

}  // namespace

void SettingPanel::Awake() {
    fadeGroup = gameObject()->GetComponent<engine::FadeGroup>();
    // The listeners hold a handle instead of `this`, so a call that comes after the panel is gone
    // finds nothing and does nothing.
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

// The controls are separate objects and may outlive the panel, so each listener is taken off by
// the ID kept in Awake; a control that is already gone is skipped.
void SettingPanel::OnDestroy() {
    if (engine::Slider* slider = musicVolumeSlider.Get())
        slider->onValueChanged.Remove(musicListener);
    if (engine::Slider* slider = sfxVolumeSlider.Get())
        slider->onValueChanged.Remove(sfxListener);
    if (engine::Toggle* toggle = notificationToggle.Get())
        toggle->onValueChanged.Remove(notificationListener);
}

// Runs at each activation, so a reopened panel shows what is stored now. A volume never stored
// reads as 1, which puts its slider at 1.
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
        toggle->SetIsOn(NotificationSwitch::IsOn());
    // The login is offered only while no Facebook ID is stored.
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

// The value is stored before the refresh because the sound service reads the volume from storage:
// a slider moved to 0.25 must have 0.25 stored by then.
void SettingPanel::OnMusicVolumeChanged(float value) {
    engine::PlayerPrefs::SetFloat(kMusicVolume, value);
    GameTrace::VolumeChanged().Invoke("music", value);
    refreshSound();
}

void SettingPanel::OnSFXVolumeChanged(float value) {
    engine::PlayerPrefs::SetFloat(kSfxVolume, value);
    GameTrace::VolumeChanged().Invoke("sfx", value);
    refreshSound();
}

void SettingPanel::OnNotificationSettingChanged(bool value) {
    engine::PlayerPrefs::SetInt(NotificationSwitch::Key, value ? 1 : 0);
    GameTrace::NotificationSettingChanged().Invoke(value);
}

void SettingPanel::SaveVolumeSetting() {
    if (const engine::Slider* slider = musicVolumeSlider.Get())
        engine::PlayerPrefs::SetFloat(kMusicVolume, slider->Value());
    if (const engine::Slider* slider = sfxVolumeSlider.Get())
        engine::PlayerPrefs::SetFloat(kSfxVolume, slider->Value());
    // Reads the volumes back from storage, not from the sliders, so the event carries both values
    // even when a slider is not assigned.
    GameTrace::VolumesSaved().Invoke(engine::PlayerPrefs::GetFloat(kMusicVolume, 1),
                                     engine::PlayerPrefs::GetFloat(kSfxVolume, 1));
    refreshSound();
}

void SettingPanel::OpenPanel() {
    if (isOpen)
        return;
    isOpen = true;
    // Must come before fadeGroup is read: the object starts hidden, and its first activation runs
    // Awake, which fills that handle.
    gameObject()->SetActive(true);
    engine::FadeGroup* group = fadeGroup.Get();
    if (!group)
        return;
    // A closing fade may still be running; left alone, it would go on to deactivate the panel that
    // was just reopened.
    engine().Tweens().Kill(group);
    engine::Handle<engine::FadeGroup> target(group);
    // The controls take input only once the fade-in is complete.
    engine::TweenFade(*group, 1, FadeSeconds).OnComplete([target] {
        if (engine::FadeGroup* g = target.Get())
            g->interactable = true;
    });
}

void SettingPanel::ClosePanel() {
    if (!isOpen)
        return;
    // Cleared before the fade ends, so OpenPanel can reverse a close that is still under way.
    isOpen = false;
    engine::FadeGroup* group = fadeGroup.Get();
    // Without a fade group there is nothing to animate, so the panel is hidden at once.
    if (!group) {
        gameObject()->SetActive(false);
        return;
    }
    // Input stops as the fade starts, so no control can be changed on a panel that is going away.
    group->interactable = false;
    engine().Tweens().Kill(group);
    engine::Handle<SettingPanel> self(this);
    engine::TweenFade(*group, 0, FadeSeconds).OnComplete([self] {
        if (SettingPanel* panel = self.Get())
            panel->gameObject()->SetActive(false);
    });
}

void SettingPanel::LoginFacebook() {
    StartTask(doLoginFacebook());
}

// Asks for the social login, waits for its answer, then logs in to the game account with the
// stored user ID and the Facebook ID. It ends at once when the social service is not initialised
// or already has a login.
engine::Task SettingPanel::doLoginFacebook() {
    engine::SocialLogin& social = engine::SocialLogin::Current();
    if (!social.IsInitialized() || social.IsLoggedIn())
        co_return;
    const std::string userID = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_UserID);
    // The saved ID stays the candidate unless the login brings a new one.
    struct Answer {
        std::string facebookID;
        bool received = false;
    };
    // Shared between this task and the login callback, so the callback can still write to it if
    // the task has been dropped by then.
    auto answer = std::make_shared<Answer>();
    answer->facebookID = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_FacebookID);
    social.LogInWithReadPermissions(FacebookReadPermissions, [answer](const engine::SocialLoginResult&) {
        engine::SocialLogin& service = engine::SocialLogin::Current();
        if (service.IsLoggedIn())
            answer->facebookID = service.CurrentUserID();
        // Set whatever the outcome, since a cancelled or failed login must also end the wait
        // below.
        answer->received = true;
    });
    while (!answer->received)
        co_await engine::NextFrame();
    // No ID was stored and the login brought none, so there is nothing to link.
    if (answer->facebookID.empty())
        co_return;

    LoadingBar::ShowIcon();
    auto login = std::make_unique<Operation_Login>(userID, answer->facebookID);
    co_await *login;
    LoadingBar::HideIcon();
    // Repeats with the same two IDs until the login succeeds, showing the network alert before
    // each new try. The icon is hidden while the alert waits for the player, and each try gets its
    // own operation.
    while (!login->loginSuccess) {
        co_await NetworkAlert::doShowAndWait();
        LoadingBar::ShowIcon();
        login = std::make_unique<Operation_Login>(userID, answer->facebookID);
        co_await *login;
        LoadingBar::HideIcon();
    }
    // Reached only after a successful login. The IDs stored are the ones the account now holds,
    // which need not be those sent; Instance() gives null during shutdown, and then nothing is
    // written.
    if (PlayerAccount* account = PlayerAccount::Instance()) {
        engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_UserID, account->UserID());
        engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_FacebookID, account->FacebookID());
    }
    engine::Log::Info("Logined");
}
