#pragma once
// The three ad network stand-ins in test mode for a fresh engine: loads take 0.5 s, videos 3 s, every
// network fills unless a test says otherwise, and the third network's placement is live. AdsFixture is
// the same on a headless engine at 60 frames a second.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/ads/AdScreen.h"
#include "engine/ads/GameAds.h"
#include "engine/ads/PlacementAds.h"
#include "engine/ads/UnitAds.h"
#include "game/rewards/VideoAdsPlacement.h"

struct TestModeAds {
    engine::ads::AdScreen& screen = engine::ads::AdScreen::Current();
    engine::ads::TestAdSettings& primary;
    engine::ads::TestAdSettings& secondary;
    engine::ads::TestAdSettings& third;

    // Call with the engine made and its first frame not yet run.
    explicit TestModeAds(engine::Engine& eng)
        : primary(*withIdentifiers().testMode),
          secondary(*engine::ads::TestUnitAdNetwork::Instance().testMode),
          third(*engine::ads::TestGameAdNetwork::Instance().testMode) {
        for (auto* network : {&primary, &secondary, &third})
            *network = engine::ads::TestAdSettings{true, 0.5, "No fill", 3.0};
        eng.CreateObject("VideoAdsPlacement")->AddComponent<VideoAdsPlacement>();
    }

private:
    static engine::ads::TestPlacementAdNetwork& withIdentifiers() {
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("FB_REWARDED_PLACEMENT_ID", "fb-rewarded");
        settings.Set("FB_INTERSTITIAL_PLACEMENT_ID", "fb-interstitial");
        settings.Set("ADMOB_APP_ID", "admob-app");
        settings.Set("ADMOB_REWARDED_AD_UNIT_ID", "admob-rewarded");
        settings.Set("ADMOB_INTERSTITIAL_AD_UNIT_ID", "admob-interstitial");
        settings.Set("VIDEO_ADS_GAME_ID", "video-game");
        settings.Set("VIDEO_ADS_PLACEMENT_ID", "rewardedVideo");
        return engine::ads::TestPlacementAdNetwork::Instance();
    }
};

class AdsFixture : public ::testing::Test {
protected:
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    engine::LogCapture log;
    TestModeAds ads{eng};
    engine::ads::AdScreen& screen = ads.screen;
    engine::ads::TestAdSettings& primary = ads.primary;
    engine::ads::TestAdSettings& secondary = ads.secondary;
    engine::ads::TestAdSettings& third = ads.third;

    void SetUp() override { harness.Step(); }

    bool Logged(std::string_view text) const { return log.Contains(engine::LogLevel::Info, text); }
};
