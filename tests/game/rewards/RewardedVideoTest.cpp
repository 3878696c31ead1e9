/*
 * Plays rewarded videos on the three test-mode ad networks and checks which network serves each
 * one and what earns the reward. A preload tries the primary network and hands over to the
 * secondary on failure; an operation then picks its network when it is constructed, with the third
 * as the last resort. The result is read from the operation or from its static Ended event. Tests
 * steer this through each network's `fills` flag and the ad screen's answer, and time moves only
 * when the harness steps.
 */
#include <memory>

#include "AdsFixture.h"
#include "game/rewards/AdFallback.h"
#include "game/rewards/Admob.h"
#include "game/rewards/FBAudienceNetwork.h"
#include "game/rewards/Operation_ShowRewardBasedVideo.h"

using engine::ads::AdAnswer;

namespace {

class RewardedVideoTest : public AdsFixture {
protected:
    // Preloads with fallback and waits until some network has a video or every load has answered.
    void preload() {
        PreloadRewardedVideoWithFallback();
        // Covers the longest chain, a primary load that fails after 0.5 s followed by a secondary
        // load of 0.5 s.
        harness.StepFor(1.5);
    }
    std::unique_ptr<Operation_ShowRewardBasedVideo> show() {
        return std::make_unique<Operation_ShowRewardBasedVideo>();
    }
};

TEST_F(RewardedVideoTest, PrimaryVideoRewardsAtItsImpressionBeforeThePlayerCloses) {
    preload();
    ASSERT_TRUE(FBAudienceNetwork::Instance()->RewardVideoIsLoaded());
    auto op = show();
    harness.Step();
    // The operation is done while the video is still on screen, because the primary network's
    // impression already counts as the reward. Closing it later does not take the reward back.
    EXPECT_TRUE(op->Done());
    EXPECT_TRUE(op->rewardSuccess());
    EXPECT_EQ(op->Network(), "FBAudienceNetwork");
    ASSERT_NE(screen.Showing(), nullptr);
    EXPECT_TRUE(Logged("FB RewardedVideo ad logged impression."));
    EXPECT_FALSE(FBAudienceNetwork::Instance()->RewardVideoIsLoaded());

    screen.Close();
    EXPECT_TRUE(Logged("Rewarded video ad did close."));
    EXPECT_TRUE(op->rewardSuccess());

    // The shown video was released; the next preload loads a fresh one that shows and rewards again.
    preload();
    ASSERT_TRUE(FBAudienceNetwork::Instance()->RewardVideoIsLoaded());
    auto again = show();
    harness.Step();
    EXPECT_TRUE(again->Done() && again->rewardSuccess());
}

TEST_F(RewardedVideoTest, PrimaryFailureHandsTheLoadToTheSecondaryNetwork) {
    primary.fills = false;
    PreloadRewardedVideoWithFallback();
    // At 0.6 s the primary has failed and the secondary, started only at about 0.5 s, is still
    // loading. At 1.1 s its load has finished too.
    harness.StepFor(0.6);
    EXPECT_TRUE(Logged("FB RewardedVideo ad failed to load with error: No fill"));
    EXPECT_FALSE(Admob::Instance()->RewardVideoIsLoaded());
    harness.StepFor(0.5);
    EXPECT_TRUE(Admob::Instance()->RewardVideoIsLoaded());

    // The secondary network is only asked when the primary failed.
    primary.fills = true;
    // With no fill, a load on the secondary network would fail, and the check below looks for the
    // line such a failure leaves. The log is cleared so that only this preload counts.
    secondary.fills = false;
    log.Clear();
    PreloadRewardedVideoWithFallback();
    harness.StepFor(1.5);
    EXPECT_TRUE(FBAudienceNetwork::Instance()->RewardVideoIsLoaded());
    EXPECT_FALSE(log.ContainsSubstring(engine::LogLevel::Info, "AdmobError"));
}

TEST_F(RewardedVideoTest, SecondaryVideoRewardsOnlyWithItsRewardedEvent) {
    struct Case {
        AdAnswer answer;
        bool rewarded;
    };
    for (const Case& c : {Case{AdAnswer::CloseEarly, false}, Case{AdAnswer::WatchToEnd, true}}) {
        SCOPED_TRACE(c.rewarded ? "watched" : "closed early");
        primary.fills = false;
        screen.SetAnswer(c.answer);
        preload();
        ASSERT_TRUE(Admob::Instance()->RewardVideoIsLoaded());
        auto op = show();
        EXPECT_EQ(op->Network(), "Admob");
        // Half a second into the 3 s video nothing is decided in either case. The next 3 s take it
        // past its end, so both answers have been played out.
        harness.StepFor(0.5);
        EXPECT_FALSE(op->Done());
        harness.StepFor(3);
        EXPECT_TRUE(op->Done());
        EXPECT_EQ(op->rewardSuccess(), c.rewarded);
        EXPECT_EQ(screen.Showing(), nullptr);
    }
}

TEST_F(RewardedVideoTest, ThirdNetworkRewardsOnlyAFinishedVideo) {
    // Both earlier networks must stay empty, or the operation would never get as far as the third.
    primary.fills = false;
    secondary.fills = false;
    struct Case {
        AdAnswer answer;
        bool rewarded;
    };
    for (const Case& c : {Case{AdAnswer::CloseEarly, false}, Case{AdAnswer::WatchToEnd, true}}) {
        SCOPED_TRACE(c.rewarded ? "finished" : "skipped");
        screen.SetAnswer(c.answer);
        preload();
        // The 600 frames allowed below are ten seconds, ample for a 0.5 s load and a 3 s video.
        auto op = show();
        EXPECT_EQ(op->Network(), "VideoAdsPlacement");
        // The placement loads once it is first asked about, then the video plays.
        EXPECT_TRUE(harness.StepUntil([&] { return op->Done(); }, 600));
        EXPECT_EQ(op->rewardSuccess(), c.rewarded);
    }
}

TEST_F(RewardedVideoTest, AVideoThatNeverReportsEndsWithoutRewardAtTheTimeLimit) {
    for (auto* network : {&primary, &secondary, &third})
        network->fills = false;
    preload();
    auto op = show();
    bool ended = false;
    // Starts as true so that the later EXPECT_FALSE can pass only if the event really delivered
    // false.
    bool rewarded = true;
    const engine::ListenerId listener =
        Operation_ShowRewardBasedVideo::Ended.Add([&](const std::string&, bool r) {
            ended = true;
            rewarded = r;
        });
    // Stops 0.1 s short of the 60 s limit to show that the operation is still waiting, then steps
    // over it.
    harness.StepFor(Operation_ShowRewardBasedVideo::DefaultTimeLimitSeconds - 0.1);
    EXPECT_FALSE(op->Done());
    harness.StepFor(0.1);
    EXPECT_TRUE(op->Done());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(rewarded);
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "did not end within 60 s"));
    Operation_ShowRewardBasedVideo::Ended.Remove(listener);

    // The given-up wait goes with it: a fill that comes later plays no video nobody asked for, and the
    // next request is served by it.
    third.fills = true;
    // Waits past the network's own retry and its load, by which time a show request left over from
    // the first operation would have started playing.
    harness.StepFor(engine::ads::TestGameAdNetwork::NoFillRetrySeconds + 2);
    EXPECT_EQ(screen.Showing(), nullptr);
    screen.SetAnswer(AdAnswer::WatchToEnd);
    auto next = show();
    EXPECT_EQ(next->Network(), "VideoAdsPlacement");
    EXPECT_TRUE(harness.StepUntil([&] { return next->Done(); }, 600));
    EXPECT_TRUE(next->rewardSuccess());
}

TEST_F(RewardedVideoTest, WithoutAPlacementAndNoVideoThereIsNoRewardAtOnce) {
    primary.fills = false;
    secondary.fills = false;
    eng.Destroy(VideoAdsPlacement::Instance()->gameObject());
    // The frame completes the destruction, so the operation finds no placement to wait for and is
    // done as soon as it is constructed.
    harness.Step();
    auto op = show();
    EXPECT_TRUE(op->Done());
    EXPECT_FALSE(op->rewardSuccess());
}

}  // namespace
