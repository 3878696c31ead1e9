// The menu's rewards corner against the reference server: the heart counter, a daily reward claimed by
// pressing its button and watching the video to its end, and an offer made after the refresh time.

#include <gtest/gtest.h>

#include <string>

#include "engine/ads/AdScreen.h"
#include "engine/ads/PlacementAds.h"
#include "engine/ui/RichTextLabel.h"
#include "game/account/GameConfig.h"
#include "game/rewards/CurrencyBar.h"
#include "game/rewards/VideoAdsPlacement.h"
#include "scenes/MenuGameFixture.h"

namespace {

// Runs one reward claim end to end, from a new account to the credited balance. SetUp adds the ad
// settings to those the base fixture installed and fixes the ad screen's answer in advance, so the
// test never has to close the video itself. The test then logs in, fetches the game configs, opens
// the menu and works through offer, video and confirmation in that order, stepping frames between
// them.
class MainMenuRewards : public menutest::MenuGameFixture {
protected:
    void SetUp() override {
        MenuGameFixture::SetUp();
        engine::Settings& settings = engine::Settings::Current();
        settings.Set("FB_REWARDED_PLACEMENT_ID", "fb-rewarded");
        settings.Set("VIDEO_ADS_GAME_ID", "video-game");
        settings.Set("VIDEO_ADS_PLACEMENT_ID", "rewardedVideo");
        engine::ads::TestPlacementAdNetwork::Instance().testMode->loadSeconds = 0.5;
        engine::ads::AdScreen::Current().SetAnswer(engine::ads::AdAnswer::WatchToEnd);
    }
};

TEST_F(MainMenuRewards, TheDailyRewardButtonClaimsAfterAWatchedVideo) {
    PlayerAccount* account = newPlayer();
    auto configs = std::make_shared<Operation_GetGameConfigs>(account->UserID(), account->Token());
    await(configs);
    ASSERT_NE(openMenuAndWait(), nullptr);
    EXPECT_NE(VideoAdsPlacement::Instance(), nullptr);
    CurrencyBar* bar = eng.FindObjectOfType<CurrencyBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->heartLabel->Text(), "Unlimited");
    // Taken before the press, so the later check measures the gain itself, whatever a new account
    // starts with.
    const int balance = account->KeyCount();

    ASSERT_TRUE(press(MainMenuScene::DailyRewardButtonName));
    std::string title, text;
    // The title and text are copied before the button is pressed, so they still hold the offer's
    // wording afterwards.
    ASSERT_TRUE(answerPopup("Watch now", &title, &text));
    EXPECT_EQ(title, "Collect Free Diamonds! (3/3)");
    EXPECT_EQ(text, "5");
    ASSERT_TRUE(stepUntil([] { return engine::ads::AdScreen::Current().Showing() != nullptr; }));
    // The gain can only be confirmed once the video has left the screen.
    ASSERT_TRUE(answerPopup("Okay", &title, &text));
    EXPECT_EQ(engine::ads::AdScreen::Current().Showing(), nullptr);
    EXPECT_EQ(title, "Free Diamonds");
    EXPECT_EQ(text, "You have earned 5 free diamonds!");
    EXPECT_EQ(account->KeyCount(), balance + 5);
    // The offer read 3/3, so one claim leaves 2.
    EXPECT_EQ(account->DailyRewardTimes(), 2);
    EXPECT_EQ(bar->heartLabel->Text(), "Unlimited");
}

TEST_F(MainMenuRewards, AnAllowanceDueForItsRefillIsOfferedFull) {
    PlayerAccount* account = newPlayer();
    auto configs = std::make_shared<Operation_GetGameConfigs>(account->UserID(), account->Token());
    await(configs);
    ASSERT_NE(openMenuAndWait(), nullptr);
    // Yesterday's claims are spent and the refresh time has passed since the configuration came.
    account->SetDailyRewardTimes(0);
    GameConfig::Instance()->ApplyJson({{"daily_refresh_time", "2000-01-01 00:00:00"}});
    ASSERT_TRUE(press(MainMenuScene::DailyRewardButtonName));
    std::string title, text;
    ASSERT_TRUE(answerPopup("Maybe next time", &title, &text));
    EXPECT_EQ(title, "Collect Free Diamonds! (3/3)");
}

}  // namespace
