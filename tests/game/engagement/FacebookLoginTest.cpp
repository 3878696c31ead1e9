// Linking the game account to a Facebook login from the settings panel, against the reference server.

#include <gtest/gtest.h>

#include "engine/services/SocialLogin.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "game/account/PlayerAccount.h"
#include "game/engagement/SettingPanel.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/server/ReferenceServer.h"
#include "game/server/ServerOperations.h"
#include "game/server/ServerTestSupport.h"

namespace {

using engine::LogLevel;
using engine::PlayerPrefs;
using engine::SocialLogin;

// Gives each test a running reference server, a player whose account ID is saved, and an open
// settings panel with its Facebook button. The login service is one object shared by all tests, so
// it is reset both before and after each of them. A test chooses the player's answer with
// grantLogins, presses the button through LoginFacebook and steps frames until the log or an alert
// shows the outcome.
class FacebookLoginTest : public ::testing::Test {
protected:
    // Declared first, so it is made before the server and the engine and destroyed after them.
    engine::LogCapture log;
    servertest::ReferenceServer server;
    std::unique_ptr<servertest::Frames> frames;
    std::unique_ptr<servertest::Overlays> overlays;
    engine::LocalSocialLogin& social = engine::LocalSocialLogin::Shared();
    SettingPanel* panel = nullptr;
    std::string userID;

    void SetUp() override {
        // The server's address and the Facebook user are set before the engine is created.
        servertest::UseServer(server.Base());
        engine::Settings::Current().Set("SOCIAL_LOGIN_USER_ID", "100042");
        frames = std::make_unique<servertest::Frames>();
        engine::Engine& eng = frames->h.engine();
        overlays = std::make_unique<servertest::Overlays>(eng);
        social.Reset();
        social.Init(nullptr);

        // A player who started the game before: an account whose ID is saved.
        Operation_Login first("", "");
        ASSERT_TRUE(frames->StepUntil([&] { return first.Done(); }));
        ASSERT_TRUE(first.loginSuccess);
        userID = PlayerAccount::Instance()->UserID();
        PlayerPrefs::SetString(PlayerAccount::PersistKey_UserID, userID);

        engine::GameObject* canvas = engine::CreateCanvas(eng, "Menu");
        engine::GameObject* object = engine::CreateUIObject(eng, "SettingPanel", canvas);
        // Built inactive; the panel is opened only once its fade group and button are in place.
        object->SetActive(false);
        object->AddComponent<engine::FadeGroup>()->alpha = 0;
        panel = object->AddComponent<SettingPanel>();
        panel->FacebookLoginBtn = engine::CreateButton(eng, "Facebook", object, {600, 250, 400, 80});
        panel->OpenPanel();
    }
    void TearDown() override { social.Reset(); }

    // The handler answers within the call itself, so no test has to wait for a consent dialog.
    void grantLogins(bool granted) {
        social.SetConsentHandler([granted](const std::vector<std::string>&,
                                           std::function<void(bool)> answer) { answer(granted); });
    }
    // The log is not cleared during a test, so this stays true once a login has been linked.
    bool loggedIn() const { return log.Contains(LogLevel::Info, "Logined"); }
};

TEST_F(FacebookLoginTest, AGrantedLoginLinksTheAccountAndDisablesTheButtonNextTime) {
    grantLogins(true);
    panel->LoginFacebook();
    ASSERT_TRUE(frames->StepUntil([&] { return loggedIn(); }));
    EXPECT_EQ(social.LastPermissions(),
              (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    EXPECT_EQ(PlayerPrefs::GetString(PlayerAccount::PersistKey_FacebookID), "100042");
    // Linking must keep the player's existing account and not switch to another one.
    EXPECT_EQ(PlayerPrefs::GetString(PlayerAccount::PersistKey_UserID), userID);
    EXPECT_FALSE(LoadingBar::IsLoading());

    panel->ClosePanel();
    // Lets the closing fade run out before the panel is opened again; the button's state is
    // checked after that second opening.
    frames->h.StepFor(SettingPanel::FadeSeconds);
    panel->OpenPanel();
    EXPECT_FALSE(panel->FacebookLoginBtn->interactable);

    // Already logged in to Facebook: a second press asks nothing.
    social.Reset();
    social.Init(nullptr);
    frames->h.Step();
    grantLogins(true);
    // Logs in directly with one permission, while the panel asks for three. If the press below
    // asked again, the recorded list would change.
    engine::LocalSocialLogin::Shared().LogInWithReadPermissions({"public_profile"}, nullptr);
    frames->h.Step();
    ASSERT_TRUE(social.IsLoggedIn());
    panel->LoginFacebook();
    EXPECT_EQ(social.LastPermissions(), (std::vector<std::string>{"public_profile"}));
}

TEST_F(FacebookLoginTest, ARefusedLoginWithNothingSavedEndsQuietly) {
    grantLogins(false);
    // Counted before the press, to show that a refusal sends nothing to the server.
    const std::size_t requestsBefore = server.LogLines().size();
    panel->LoginFacebook();
    // A quiet end gives no signal to wait for, so a fixed run of frames leaves time for a late
    // effect to appear.
    frames->h.Step(30);
    EXPECT_FALSE(loggedIn());
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_EQ(server.LogLines().size(), requestsBefore);
    EXPECT_EQ(PlayerPrefs::GetString(PlayerAccount::PersistKey_FacebookID), "");

    // Without an initialised service nothing is even asked.
    social.Reset();
    panel->LoginFacebook();
    EXPECT_TRUE(social.LastPermissions().empty());
}

TEST_F(FacebookLoginTest, AServerFailureShowsTheNetworkAlertAndRetriesAfterOkay) {
    grantLogins(true);
    // Facebook still grants the login; only the game server's part fails.
    server.Stop();
    panel->LoginFacebook();
    ASSERT_TRUE(frames->StepUntil([&] { return overlays->Alert() != nullptr; }));
    EXPECT_FALSE(loggedIn());
    // The server has to be back before Confirm, which sets off the retry. The player does not
    // press the login button again.
    server.Restart();
    auto* alert = dynamic_cast<AlertPopup*>(overlays->Alert());
    ASSERT_NE(alert, nullptr);
    alert->Confirm();
    ASSERT_TRUE(frames->StepUntil([&] { return loggedIn(); }));
    EXPECT_EQ(PlayerPrefs::GetString(PlayerAccount::PersistKey_FacebookID), "100042");
}

}  // namespace
