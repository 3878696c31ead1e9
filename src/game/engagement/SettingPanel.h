#pragma once
// The settings panel of the menu: the player's user ID, the music and effect volumes, the
// notification switch and the Facebook login that links the game account. Every change is stored at
// once and the volumes reach the playing music; the panel fades in and out on the settings state's
// calls. It is a hidden object of the menu until first opened, so that its controls are set before it
// wakes.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {
class Button;
class FadeGroup;
class RichTextLabel;
class Slider;
class Toggle;
}  // namespace engine

class SettingPanel : public engine::Component {
public:
    static constexpr float FadeSeconds = 0.4f;
    static constexpr float VolumeFadeSeconds = 2;
    static inline const std::vector<std::string> FacebookReadPermissions{"public_profile", "email",
                                                                         "user_friends"};

    // Scene configuration.
    engine::Handle<engine::RichTextLabel> UserIDLabel;
    engine::Handle<engine::Button> FacebookLoginBtn;
    engine::Handle<engine::Slider> musicVolumeSlider;
    engine::Handle<engine::Slider> sfxVolumeSlider;
    engine::Handle<engine::Toggle> notificationToggle;

    void OpenPanel();
    void ClosePanel();
    bool IsOpen() const { return isOpen; }

    // Bound to FacebookLoginBtn: links the account to a Facebook login.
    void LoginFacebook();

    void OnMusicVolumeChanged(float value);
    void OnSFXVolumeChanged(float value);
    void OnNotificationSettingChanged(bool value);
    void SaveVolumeSetting();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Task doLoginFacebook();
    // Lets the sound service, if there is one, reread the stored volumes.
    void refreshSound();

    engine::Handle<engine::FadeGroup> fadeGroup;
    bool isOpen = false;
    engine::ListenerId musicListener = 0;
    engine::ListenerId sfxListener = 0;
    engine::ListenerId notificationListener = 0;
};
