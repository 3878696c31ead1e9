/*
 * Runs the local login service through initialisation, consent, login and logout. Its answers
 * arrive through callbacks in a later frame, so the helpers start a request and step the harness
 * until the callback has run. Init has to complete before a login can succeed; after that the
 * consent handler decides, unless a failure has been switched on. The service is one shared
 * object, which is why it is reset around each test.
 */
#include "engine/services/SocialLogin.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

class SocialLoginTest : public ::testing::Test {
protected:
    void SetUp() override { social.Reset(); }
    void TearDown() override {
        social.Reset();
        // The setting is cleared as well, because one test stores a user id in it.
        engine::Settings::Current().Set("SOCIAL_LOGIN_USER_ID", "");
    }
    // Logs in and steps until the answer came; the result it gave.
    engine::SocialLoginResult logIn() {
        bool answered = false;
        engine::SocialLoginResult result;
        // The callback writes to locals of this function, so it has to run before logIn returns;
        // the stepping below waits up to 10 frames for it.
        social.LogInWithReadPermissions({"public_profile", "email"}, [&](const engine::SocialLoginResult& r) {
            answered = true;
            result = r;
        });
        EXPECT_FALSE(answered) << "the answer comes a frame later";
        EXPECT_TRUE(harness.StepUntil([&] { return answered; }, 10));
        return result;
    }
    void initialise() {
        bool done = false;
        social.Init([&] { done = true; });
        // This waits for the callback and not for success: a failed initialisation calls back too,
        // and IsInitialized then stays false.
        ASSERT_TRUE(harness.StepUntil([&] { return done; }, 10));
    }

    engine::LogCapture log;
    engine::Harness harness;
    engine::LocalSocialLogin& social = engine::LocalSocialLogin::Shared();
};

TEST_F(SocialLoginTest, InitialisationCompletesAFrameLaterAndOnlyThenCountsActivations) {
    social.ActivateApp();
    bool done = false;
    social.Init([&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_FALSE(social.IsInitialized());
    harness.Step();
    EXPECT_TRUE(done);
    EXPECT_TRUE(social.IsInitialized());
    social.ActivateApp();
    // ActivateApp was called twice, but the call made before initialisation is not counted.
    EXPECT_EQ(social.Activations(), 1);

    social.Reset();
    social.SetInitFails(true);
    initialise();
    EXPECT_FALSE(social.IsInitialized());
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "initialisation failed"));
}

TEST_F(SocialLoginTest, TheConsentDecidesTheLogin) {
    initialise();
    // Nobody to ask: refused.
    EXPECT_TRUE(logIn().cancelled);
    EXPECT_FALSE(social.IsLoggedIn());

    // The handler reads this variable when it is asked, so changing it later changes the answer
    // without setting a new handler.
    bool grant = false;
    int asked = 0;
    social.SetConsentHandler(
        [&](const std::vector<std::string>& permissions, std::function<void(bool)> answer) {
            ++asked;
            EXPECT_EQ(permissions, (std::vector<std::string>{"public_profile", "email"}));
            answer(grant);
            answer(!grant);  // a second answer counts for nothing
        });
    EXPECT_TRUE(logIn().cancelled);
    EXPECT_FALSE(social.IsLoggedIn());

    grant = true;
    const auto granted = logIn();
    EXPECT_FALSE(granted.cancelled);
    EXPECT_TRUE(granted.error.empty());
    ASSERT_TRUE(social.IsLoggedIn());
    const std::string user = social.CurrentUserID();
    EXPECT_EQ(user.size(), 16u);
    EXPECT_EQ(user.find_first_not_of("0123456789"), std::string::npos);
    social.LogOut();
    EXPECT_EQ(social.CurrentUserID(), "");
    logIn();
    // The id comes back unchanged after a logout, although it read as empty in between.
    EXPECT_EQ(social.CurrentUserID(), user) << "one test user for the whole process";

    // An id in the settings replaces the test user from the next login on.
    engine::Settings::Current().Set("SOCIAL_LOGIN_USER_ID", "42");
    logIn();
    EXPECT_EQ(social.CurrentUserID(), "42");
    // One refusal and three grants make four; the first login had no handler to ask.
    EXPECT_EQ(asked, 4);
}

TEST_F(SocialLoginTest, AFailedOrUninitialisedLoginReportsAnErrorAndLogsNobodyIn) {
    // Consent is granted throughout, so the errors below cannot come from a refusal.
    social.SetConsentHandler(
        [](const std::vector<std::string>&, std::function<void(bool)> answer) { answer(true); });
    // Even this error comes through the callback in a later frame, as logIn checks.
    EXPECT_EQ(logIn().error, "not initialised");
    initialise();
    social.SetLoginFails(true);
    EXPECT_EQ(logIn().error, "login failed");
    EXPECT_FALSE(social.IsLoggedIn());
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "Social login: login failed"));
}

}  // namespace
