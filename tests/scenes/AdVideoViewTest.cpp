// The ad video on screen: it shows while a video is up, counts down, takes a press on the picture as a
// click and on its close button as a close, and keeps taps away from the scene below.

#include "scenes/AdVideoView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/ads/AdScreen.h"
#include "engine/ui/RichTextLabel.h"
#include "scenes/PersistentOverlay.h"

namespace {

TEST(AdVideoView, ShowsTheVideoCountsDownAndTakesClicksAndTheClose) {
    engine::LogCapture log;
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    PersistentOverlay overlay = PersistentOverlay::Build(eng);
    ASSERT_NE(overlay.adVideo, nullptr);
    engine::ads::AdScreen& screen = engine::ads::AdScreen::Current();
    std::vector<std::string> heard;
    engine::ads::AdScreen::Callbacks callbacks;
    callbacks.clicked = [&] { heard.push_back("click"); };
    callbacks.closed = [&](bool ended) { heard.push_back(ended ? "closed at the end" : "closed early"); };
    harness.Step();
    EXPECT_FALSE(overlay.adVideo->panel->ActiveSelf());

    ASSERT_TRUE(screen.Show("placement", engine::ads::AdFormat::Interstitial, 3, std::move(callbacks)));
    harness.StepFor(0.5);
    EXPECT_TRUE(overlay.adVideo->panel->ActiveSelf());
    EXPECT_TRUE(PersistentOverlay::CatchesTaps());
    EXPECT_EQ(overlay.adVideo->titleLabel->Text(), "Advertisement");
    EXPECT_EQ(overlay.adVideo->countdownLabel->Text(), "3 s");
    EXPECT_EQ(overlay.adVideo->closeLabel->Text(), "Skip");
    harness.StepFor(1.0);
    EXPECT_EQ(overlay.adVideo->countdownLabel->Text(), "2 s");

    auto press = [&](engine::Vec2 at) {
        eng.Input().QueuePointerDown(at);
        eng.Input().QueuePointerUp(at);
        harness.Step();
    };
    press({960, 700});
    press({1780, 1000});
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "closed early"}));
    EXPECT_EQ(screen.Showing(), nullptr);
    EXPECT_FALSE(overlay.adVideo->panel->ActiveSelf());
    EXPECT_FALSE(PersistentOverlay::CatchesTaps());
}

}  // namespace
