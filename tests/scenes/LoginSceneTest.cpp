// The start-up scene against the reference server: what the login task does between the presses that the
// game runner's tests drive from outside.

#include "scenes/LoginScene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MenuGameFixture.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "game/account/ChapterStatus.h"
#include "game/content/LoadingBar.h"
#include "game/server/APICaller.h"
#include "game/startup/LoginPage.h"

namespace {

// A megabyte is 1,048,576 bytes here, so 15,728,640 bytes give 15.0. The 262,144 case is an exact
// tie that tells rounding rules apart: rounding half to even would print 0.2. A negative size
// reads as 0.0 and never shows a minus sign.
TEST(LoginPageText, TheConsentGivesTheDownloadInMegabytesWithOneDecimal) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {15728640, "15.0"},  // exactly 15 MB
        {1000000, "1.0"},    // 0.95 rounds up
        {104857, "0.1"},     // 0.09999 rounds up
        {262144, "0.3"},     // exactly 0.25: half rounds away from zero
        {-1, "0.0"},         // the size is not known
    };
    for (const auto& [bytes, megabytes] : cases)
        EXPECT_EQ(LoginPage::ConsentText(bytes),
                  std::string("You are downloading\n") + megabytes +
                      " MB\ngame assets to play this game.\n\nPress AGREE to continue.")
            << bytes;
}

// Starts each test on the login scene with its version check already answered, and records the
// endpoint of each request the game sends, in order.
class LoginSceneTest : public menutest::MenuGameFixture {
protected:
    void SetUp() override {
        MenuGameFixture::SetUp();
        engine::LocalSocialLogin::Shared().Reset();
        // Keeps what follows the last slash, so a URL ending in "/getAccount" is recorded as
        // "getAccount". The listener holds this fixture's address, which is why TearDown has to
        // remove it.
        requests = APICaller::Instance()->RequestSent.Add([this](const APICall& call) {
            endpoints.push_back(call.APIURL.substr(call.APIURL.rfind('/') + 1));
        });
        eng.LoadScene(GameScenes::Login);
        page = eng.FindObjectOfType<LoginPage>();
        ASSERT_NE(page, nullptr);
        // Waits until the one start-up request is sent and no HTTP call is running. The step after
        // it lets the page act on the reply, so that tests do not race the version check.
        ASSERT_TRUE(
            stepUntil([this] { return endpoints.size() == 1 && !engine::HttpClient::Current().Running(); }));
        harness.Step();
    }
    void TearDown() override {
        // The caller may already be gone, so it is looked up again instead of being kept from
        // SetUp. The removal comes before the base class takes the rest down.
        if (APICaller* caller = APICaller::Instance())
            caller->RequestSent.Remove(requests);
        engine::LocalSocialLogin::Shared().Reset();
        MenuGameFixture::TearDown();
    }
    float startButtonAlpha() {
        return eng.FindObject("StartButtonGroup")->GetComponent<engine::FadeGroup>()->alpha;
    }
    // A player whose prologue is under way on the server, stored as the one to log in with.
    void returningPlayer() {
        // Setting the player up sends requests of its own. The list is cleared last, so that a
        // test's expected sequence begins with its own login.
        PlayerAccount* account = newPlayer();
        saveChapterAt(0, 1, 37);
        prefs.SetString(PlayerAccount::PersistKey_UserID, account->UserID());
        prefs.SetString(PlayerAccount::PersistKey_Token, account->Token());
        endpoints.clear();
    }

    LoginPage* page = nullptr;
    std::vector<std::string> endpoints;
    engine::ListenerId requests = 0;
};

TEST_F(LoginSceneTest, DecliningTheAgreementBringsTheStartButtonBackForAnotherPress) {
    EXPECT_FLOAT_EQ(startButtonAlpha(), 1);
    ASSERT_TRUE(press(LoginScene::StartButtonName));
    std::string title;
    ASSERT_TRUE(answerPopup("No", &title));
    EXPECT_EQ(title, "EULA");
    // Gives the fade time to bring the button back. By then the login task has ended as well,
    // which is what allows a second press.
    harness.StepFor(0.6);
    EXPECT_FALSE(page->IsLoggingIn());
    EXPECT_FLOAT_EQ(startButtonAlpha(), 1);
    EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), 2);
    // Refusing creates no account: there is still no user ID to log in with.
    EXPECT_FALSE(prefs.HasKey(PlayerAccount::PersistKey_UserID));

    ASSERT_TRUE(press(LoginScene::StartButtonName));
    harness.StepFor(0.6);
    // The button is fully faded out while the popup waits for its answer.
    EXPECT_FLOAT_EQ(startButtonAlpha(), 0);
    ASSERT_TRUE(answerPopup("Okay", &title));
    EXPECT_EQ(title, "EULA");
    // The list still holds just the version check from start-up, so nothing about an account was
    // sent before the agreement was accepted.
    EXPECT_EQ(endpoints, std::vector<std::string>{"forceUpgrade"});
}

TEST_F(LoginSceneTest, AStoredPlayerLogsInAtOnceAndTheCachedSaveGoesOutBeforeTheMenuLoads) {
    returningPlayer();
    // A value the login must leave alone: a stored player's tutorial progress is checked again
    // after the menu has loaded.
    prefs.SetInt("TUTORIAL_STAGE", 0);
    // A save an earlier run never got through, whose reply is slow to come.
    ChapterStatus cached{.book_id = 1, .chapter_id = 2, .chapter_index = 60};
    prefs.SetString(PlayerAccount::PersistKey_CachedSave, cached.ToJsonText());
    std::string error;
    // The delay holds back only the reply to the save, which makes it visible whether the menu
    // waits for it.
    ASSERT_TRUE(server.Server().AddFaults("delay=3000@updateBookStatus", error)) << error;

    page->Login();
    ASSERT_TRUE(stepUntil([this] { return activeScene() == GameScenes::MainMenu; }));
    // The menu's own login follows.
    ASSERT_GE(endpoints.size(), 3u);
    // Only the first three are compared, because the number of requests that follow depends on how
    // far the menu has got.
    EXPECT_EQ(std::vector<std::string>(endpoints.begin(), endpoints.begin() + 3),
              (std::vector<std::string>{"getAccount", "getGameConfig", "updateBookStatus"}));
    // The menu came while the save was still on its way; it gets there all the same.
    EXPECT_TRUE(prefs.HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), 0);
    EXPECT_EQ(PopupManager::Instance()->ActivePopup(), nullptr);
    // The cached save stays stored until it has got through, so a run that ends early leaves it
    // for the next one. The key's removal is the sign that it arrived.
    ASSERT_TRUE(stepUntil([this] { return !prefs.HasKey(PlayerAccount::PersistKey_CachedSave); }, 6000));
}

TEST_F(LoginSceneTest, AFailedLoginIsTriedAgainWithTheSameIDsOnceTheAlertIsConfirmed) {
    returningPlayer();
    const std::string userID = prefs.GetString(PlayerAccount::PersistKey_UserID);
    std::string error;
    // A connection that closes on a reused request is opened again once by the HTTP client: two drops
    // make one failed login.
    ASSERT_TRUE(server.Server().AddFaults("drop:2@getAccount", error)) << error;
    page->Login();
    std::string title, text;
    ASSERT_TRUE(answerPopup("Okay", &title, &text));
    EXPECT_EQ(title, "Opps");
    EXPECT_EQ(text, "Seems you are disconnected from the network! Please try again!");
    ASSERT_TRUE(stepUntil([this] { return activeScene() == GameScenes::MainMenu; }));
    ASSERT_GE(endpoints.size(), 3u);
    // Two getAccount entries stand for two attempts: the first used up both drops and the second
    // succeeded. The HTTP client's own reopening does not appear, as it happens beneath the
    // RequestSent event.
    EXPECT_EQ(std::vector<std::string>(endpoints.begin(), endpoints.begin() + 3),
              (std::vector<std::string>{"getAccount", "getAccount", "getGameConfig"}));
    EXPECT_EQ(prefs.GetString(PlayerAccount::PersistKey_UserID), userID);
}

TEST_F(LoginSceneTest, ANewAccountForgetsTheStoredPlayerAndTheSocialLogin) {
    returningPlayer();
    const std::string oldID = prefs.GetString(PlayerAccount::PersistKey_UserID);
    engine::LocalSocialLogin& social = engine::LocalSocialLogin::Shared();
    // Consents at once, both for the login made here and for the one the page makes later.
    social.SetConsentHandler(
        [](const std::vector<std::string>&, std::function<void(bool)> answer) { answer(true); });
    bool loggedIn = false;
    // Puts a social login in place first; without it the logged-out check after NewAccount would
    // prove nothing.
    social.LogInWithReadPermissions({"public_profile"},
                                    [&](const engine::SocialLoginResult&) { loggedIn = true; });
    ASSERT_TRUE(stepUntil([&] { return loggedIn; }));
    ASSERT_TRUE(social.IsLoggedIn());

    page->NewAccount();
    // No step has run since the call, so the logout and the clearing of the stored token happen
    // inside NewAccount itself.
    EXPECT_FALSE(social.IsLoggedIn());
    EXPECT_FALSE(prefs.HasKey(PlayerAccount::PersistKey_Token));
    EXPECT_EQ(eng.FindObject("UserIDLabel")->GetComponent<engine::RichTextLabel>()->Text(), "");
    std::string title;
    // Two popups come in a fixed order, the agreement and then the offer of a Facebook login. Both
    // are accepted.
    ASSERT_TRUE(answerPopup("Okay", &title));
    EXPECT_EQ(title, "EULA");
    ASSERT_TRUE(answerPopup("Okay", &title));
    EXPECT_EQ(title, "Facebook Login");
    // The user ID was cleared with the old player, so its return shows that the new account has
    // been created.
    ASSERT_TRUE(stepUntil([this] { return prefs.HasKey(PlayerAccount::PersistKey_UserID); }));
    // The login made above asked for one permission. Finding two here proves that the page made a
    // login of its own.
    EXPECT_EQ(social.LastPermissions(), (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_NE(prefs.GetString(PlayerAccount::PersistKey_UserID), oldID);
    EXPECT_EQ(prefs.GetString(PlayerAccount::PersistKey_FacebookID), social.CurrentUserID());
}

TEST_F(LoginSceneTest, TheStoredUserIDShowsOnceTheVersionIsChecked) {
    returningPlayer();
    // SetUp has already started the scene once, so the count is compared as a difference and not
    // as a fixed number.
    const int activations = engine::LocalSocialLogin::Shared().Activations();
    eng.LoadScene(GameScenes::Login);
    // SetUp's load ran with no player stored, so the scene is loaded again. As returningPlayer
    // emptied the list, any entry in it now comes from this second start.
    ASSERT_TRUE(stepUntil([this] { return !endpoints.empty() && !engine::HttpClient::Current().Running(); }));
    harness.Step();
    EXPECT_EQ(eng.FindObject("UserIDLabel")->GetComponent<engine::RichTextLabel>()->Text(),
              "ID : " + prefs.GetString(PlayerAccount::PersistKey_UserID));
    // Every start of the scene reports the app's activation to the service, initialised by the first.
    EXPECT_EQ(engine::LocalSocialLogin::Shared().Activations(), activations + 1);
}

}  // namespace
