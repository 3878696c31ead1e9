#pragma once
// Builds the menu's settings panel in code: the user ID, the music and effect sliders, the
// notification switch, the Facebook login and the user-agreement and help links, over a dimmed
// backdrop that keeps presses from the menu below. The panel starts hidden; the settings state opens
// and closes it. Layout numbers are in the 1920 x 1080 canvas's units.

#include <functional>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class EULAlink;
class SettingPanel;

struct SettingsScreen {
    static constexpr const char* Title = "Settings";
    static constexpr const char* FacebookLoginCaption = "Login with Facebook";
    static constexpr const char* CloseButtonName = "SettingsCloseButton";
    static constexpr const char* MusicSliderName = "MusicSlider";
    static constexpr const char* SfxSliderName = "SFXSlider";
    static constexpr const char* NotificationToggleName = "NotificationToggle";
    static constexpr const char* FacebookLoginName = "FacebookLogin";
    static constexpr const char* EulaButtonName = "EULA";
    static constexpr const char* HelpButtonName = "Help";

    SettingPanel* panel = nullptr;
    EULAlink* links = nullptr;

    // `onClose` runs when the panel's close button is pressed (the menu goes back to its main screen).
    static SettingsScreen Build(engine::Engine& engine, engine::GameObject* canvas,
                                std::function<void()> onClose);
};
