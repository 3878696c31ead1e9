/*
 * Logs in twice through the local social login and answers the consent popup with a different
 * button each time, stepping the engine until the popup appears and until the login's callback has
 * run.
 */
#include "app/SocialConsentDialog.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/services/SocialLogin.h"
#include "game/popup/PopupManager.h"
#include "scenes/PersistentOverlay.h"

namespace {

TEST(SocialConsentDialog, ThePlayersAnswerDecidesTheStandInsLogin) {
    engine::Harness harness;
    PersistentOverlay::Build(harness.engine());
    engine::LocalSocialLogin& social = engine::LocalSocialLogin::Shared();
    // The social login is shared by the whole process, so its state is cleared before and after
    // the test.
    social.Reset();
    SocialConsentDialog::Use();
    bool initialised = false;
    social.Init([&] { initialised = true; });
    harness.Step();
    ASSERT_TRUE(initialised);

    // Deny comes first, while nobody is logged in, so the login seen at the end comes from Allow.
    for (const char* button : {SocialConsentDialog::Deny, SocialConsentDialog::Allow}) {
        bool answered = false;
        social.LogInWithReadPermissions({"public_profile", "email"},
                                        [&](const engine::SocialLoginResult&) { answered = true; });
        ASSERT_TRUE(harness.StepUntil([] { return PersistentOverlay::PressablePopup() != nullptr; }, 100));
        Popup* popup = PersistentOverlay::PressablePopup();
        EXPECT_EQ(popup->Title(), "Social Login");
        EXPECT_EQ(popup->Content(), "Velorath would like to use your public profile and email.");
        ASSERT_TRUE(popup->Press(button));
        ASSERT_TRUE(harness.StepUntil([&] { return answered; }, 100));
        EXPECT_EQ(social.IsLoggedIn(), button == SocialConsentDialog::Allow) << button;
        // Gives the answered popup time to go, so the next round finds its own.
        harness.StepFor(0.3);
    }
    SocialConsentDialog::Remove();
    social.Reset();
}

}  // namespace
