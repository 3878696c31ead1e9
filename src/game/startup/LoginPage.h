#pragma once
// The driver of the start-up scene "Login". When the scene starts it wakes the social login, checks that
// the installed version is still supported and the server is up, and plays the scene's music. The start
// button then runs the login: on a first start the user agreement and the social-login offer, then the
// account login, the configuration, the replay of a save that never reached the server, and the hand-over
// to the prologue (after the download consent) or to the main menu. It builds no objects: the scene
// supplies its popups, button group, label, cover picture and music.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"

namespace engine {
class FadeGroup;
class RichTextLabel;
}  // namespace engine
struct ChapterStatus;
class ModalPopup;

class LoginPage : public engine::Component {
public:
    static constexpr float StartButtonFadeSeconds = 0.5f;
    static constexpr float MusicFadeSeconds = 1.2f;
    // The wait between the loaded configuration and leaving the scene.
    static constexpr double HandOverDelaySeconds = 1;
    static constexpr const char* PrologueBundle = "book/bk0_ch1";

    static constexpr const char* EULATitle = "EULA";
    static constexpr const char* EULAText = "Please accept EULA to continue!";
    static constexpr const char* SocialTitle = "Facebook Login";
    static constexpr const char* SocialText = "Do you want to login into Facebook?";
    static constexpr const char* ConsentTitle = "Welcome!";
    static constexpr const char* UpdateText = "Please update your game!";
    static constexpr const char* MaintenanceText = "The server is under maintainance!";

    // Scene configuration.
    engine::Handle<ModalPopup> EULAPopup;
    engine::Handle<ModalPopup> FacebookloginPopup;
    engine::Handle<engine::FadeGroup> StartButtonFadeGroup;
    engine::Handle<engine::RichTextLabel> UserIDLabel;
    // The picture the loading screen shows as the scene is left.
    std::string CoverImage;
    engine::AudioClipRef BGM;

    // Bound to the start button.
    void Login();
    // Starts over with a new account: forgets every stored entry and the social login first.
    void NewAccount();

    bool IsLoggingIn() const { return isLoggingIn; }

    // The consent text for a download of that many bytes (-1 when the size is not known), in MB with
    // one decimal.
    static std::string ConsentText(std::int64_t bytes);

protected:
    void Start() override;

private:
    engine::Task VersionCheckFlow();
    engine::Task LoginFlow();
    // The steps of the login task: the agreement and the social login of a first start; the login and the
    // configuration; leaving for the prologue or the menu. A step that ends the task clears flowGoesOn.
    engine::Task doFirstStart();
    engine::Task doLoginAndConfigure();
    engine::Task doHandOver();
    // The player declined: the start button comes back for another press.
    void endLoginFlow();
    void fadeStartButton(float alpha);
    void startVersionCheck();

    bool isLoggingIn = false;
    bool flowGoesOn = false;
    std::string flowUserID;
    std::string flowSocialID;
    std::shared_ptr<ChapterStatus> prologue;
};
