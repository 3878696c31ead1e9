// The primary network's two ad objects: each step of a load and a show logs its own line.

#include "game/rewards/FBAudienceNetwork.h"

#include <string>
#include <vector>

#include "AdsFixture.h"

namespace {

using FBAudienceNetworkTest = AdsFixture;

TEST_F(FBAudienceNetworkTest, EachEventOfEitherAdLogsItsLine) {
    // Pointers to members let one sequence drive both ads. `lines` holds the expected messages in
    // the order of the events: failed load, load, impression, click, close.
    struct Case {
        const char* name;
        engine::ads::PlacementAd* (FBAudienceNetwork::*ad)();
        void (FBAudienceNetwork::*request)();
        bool (FBAudienceNetwork::*loaded)() const;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"rewarded video",
         &FBAudienceNetwork::RewardBasedVideo,
         &FBAudienceNetwork::RequestRewardBasedVideo,
         &FBAudienceNetwork::RewardVideoIsLoaded,
         {"RewardedVideo ad failed to load with error: No fill", "RewardedVideo ad loaded.",
          "RewardedVideo ad logged impression.", "RewardedVideo ad clicked.",
          "Rewarded video ad did close."}},
        {"interstitial",
         &FBAudienceNetwork::Interstatial,
         &FBAudienceNetwork::RequestInterstitial,
         &FBAudienceNetwork::InterstatialIsLoaded,
         {"Interstitial ad failed to load with error: No fill", "Interstitial ad loaded.",
          "Interstitial ad logged impression.", "Interstitial ad clicked.", "Interstitial ad did close."}},
    };
    FBAudienceNetwork* network = FBAudienceNetwork::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The first request is refused to get the failure line, the second is filled. Each load
        // takes 0.5 s, so stepping one second is enough for its answer.
        primary.fills = false;
        (network->*c.request)();
        harness.StepFor(1);
        EXPECT_FALSE((network->*c.loaded)());
        primary.fills = true;
        (network->*c.request)();
        harness.StepFor(1);
        ASSERT_TRUE((network->*c.loaded)());
        ASSERT_TRUE(((network->*c.ad)())->Show());
        // The impression is logged in the frame after Show(), so it has to run before the click
        // and the close.
        harness.Step();
        screen.Click();
        screen.Close();
        // A shown ad is used up: once closed it no longer counts as loaded.
        EXPECT_FALSE((network->*c.loaded)());
        std::vector<std::string> lines;
        // Other code logs at Info level too, so only lines with the separate word "ad" are kept.
        // Comparing whole lists then catches a missing, repeated or misplaced message.
        for (const auto& line : log.Lines())
            if (line.level == engine::LogLevel::Info && line.text.find(" ad ") != std::string::npos)
                lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
