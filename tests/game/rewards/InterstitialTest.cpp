/*
 * Preloads an interstitial under three combinations of network fills and checks which network's
 * name the show call returns, then searches the log for messages gathered over all the rounds.
 */
#include "AdsFixture.h"
#include "game/rewards/AdFallback.h"
#include "game/rewards/Admob.h"
#include "game/rewards/FBAudienceNetwork.h"

namespace {

using InterstitialTest = AdsFixture;

TEST_F(InterstitialTest, CompletionShowsTheFirstNetworkWithALoadedInterstitial) {
    struct Case {
        bool primaryFills;
        bool secondaryFills;
        const char* shown;
    };
    for (const Case& c :
         {Case{true, true, "FBAudienceNetwork"}, Case{false, true, "Admob"}, Case{false, false, ""}}) {
        SCOPED_TRACE(c.shown);
        primary.fills = c.primaryFills;
        secondary.fills = c.secondaryFills;
        PreloadInterstitialWithFallback();
        harness.StepFor(1.5);
        EXPECT_EQ(ShowCompletionInterstitial(), c.shown);
        // An ad must be on screen exactly when a name came back; in the third case the name is
        // empty, so Showing() has to be null.
        EXPECT_EQ(screen.Showing() != nullptr, *c.shown != '\0');
        screen.Close();
        harness.Step();
    }
    EXPECT_TRUE(Logged("FB Interstatial ad failed to load with error: No fill"));
    EXPECT_TRUE(Logged("Interstitial ad did close."));
    EXPECT_TRUE(Logged("AdmobError : No fill"));
}

}  // namespace
