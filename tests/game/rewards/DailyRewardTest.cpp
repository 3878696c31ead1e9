// The daily reward against the reference server on loopback: the offer's title, the refill at the
// refresh time, each way a claim ends, and the claim that the server grants or refuses.

#include "game/rewards/DailyReward.h"

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AdsFixture.h"
#include "engine/services/WallClock.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/popup/ModalPopup.h"
#include "game/rewards/CurrencyBar.h"
#include "game/rewards/DailyRewardButton.h"
#include "game/rewards/Operation_ShowRewardBasedVideo.h"
#include "game/server/ReferenceServer.h"
#include "game/server/ServerOperations.h"
#include "game/server/ServerTestSupport.h"

using namespace servertest;

namespace {

// 2026-12-24 12:00:00 UTC.
constexpr double kNoon = 1798113600;

// The engine and its components live inside `frames`, so the raw pointers below are borrowed and
// valid only while it exists. Members are destroyed in reverse order: the ads, overlays and engine
// go before the server, and the log goes last.
class DailyRewardTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    ReferenceServer server;
    std::unique_ptr<Frames> frames;
    std::unique_ptr<Overlays> overlays;
    std::unique_ptr<TestModeAds> ads;
    PlayerAccount* account = nullptr;
    GameConfig* config = nullptr;
    DailyReward* reward = nullptr;

    // The wall clock reads noon when the engine's unscaled time is `atNoon`, and whole seconds from there.
    void setClock(double atNoon) {
        // The clock function keeps a reference to this engine. TearDown replaces it before the
        // fixture's members are destroyed, so it is never left pointing at an engine that is gone.
        engine::Engine& eng = frames->h.engine();
        engine::WallClock::Set([&eng, atNoon] {
            // Summed frame times can land just under a whole second, and floor would then give the
            // second before. At 0.9999999 s after noon the added 1e-6 lifts the sum past the
            // boundary, so the clock reads 1798113601 and not 1798113600.
            return engine::WallClock::TimePoint(std::chrono::seconds(
                static_cast<std::int64_t>(std::floor(kNoon + eng.unscaledTime() - atNoon + 1e-6))));
        });
    }
    void TearDown() override { engine::WallClock::Set(nullptr); }

    // The order matters: the server address is set before the engine is made, the ad networks need
    // an engine whose first frame has not run, and the clock is in place before the single Step at
    // the end runs that frame.
    void SetUp() override {
        UseServer(server.Base());
        frames = std::make_unique<Frames>();
        engine::Engine& eng = frames->h.engine();
        overlays = std::make_unique<Overlays>(eng);
        overlays->popups->defaultModalPopup =
            engine::Template<ModalPopup>([&eng](engine::GameObject* parent) {
                // This popup gets no labels, so the tests read Title(), Content() and Buttons()
                // from the popup itself.
                engine::GameObject* object = engine::CreateUIObject(eng, "Modal", parent);
                object->AddComponent<engine::FadeGroup>()->alpha = 0;
                return object->AddComponent<ModalPopup>();
            });
        ads = std::make_unique<TestModeAds>(eng);
        setClock(0);
        account = PlayerAccount::Instance();
        config = GameConfig::Instance();
        reward = DailyReward::Instance();
        frames->h.Step();
    }

    // Configuration as the server sends it: 5 per claim, 3 claims a period, refreshing in `seconds`.
    void configure(double refreshInSeconds) {
        // Matches a clock set with setClock(0), which reads noon plus the unscaled time. With 2 s
        // elapsed and 3600 asked for, the text becomes "2026-12-24 13:00:02", one hour from the
        // clock's present reading. After another setClock value the distance would differ.
        const std::time_t at =
            static_cast<std::time_t>(kNoon + frames->h.engine().unscaledTime() + refreshInSeconds);
        std::tm parts{};
        // The conversion is in UTC because kNoon is; local time would shift the refresh by the
        // machine's offset.
        gmtime_r(&at, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        config->ApplyJson(
            {{"daily_reward_hearts", 5}, {"daily_reward_hearts_max_count", 3}, {"daily_refresh_time", text}});
    }
    // The configuration request needs the user id and token that the login has just stored in the
    // account, so it is created only after the login succeeded.
    void login() {
        Operation_Login op("", "");
        ASSERT_TRUE(frames->StepUntil([&] { return op.Done(); }));
        ASSERT_TRUE(op.loginSuccess);
        Operation_GetGameConfigs configs(account->UserID(), account->Token());
        ASSERT_TRUE(frames->StepUntil([&] { return configs.Done(); }));
        ASSERT_TRUE(configs.apiSuccess);
    }
    // Waits for the popup with that title to take presses and presses the button.
    void answer(const std::string& title, const std::string& button) {
        // A fatal assertion returns only from the function it stands in. Without this wrapper a
        // timed-out wait would carry on to the next line and use an active popup that may be null.
        ASSERT_NO_FATAL_FAILURE(waitFor(title));
        EXPECT_TRUE(overlays->popups->ActivePopup()->Press(button));
        // One frame passes after the press, so callers can check its effects straight away.
        frames->h.Step();
    }
    void waitFor(const std::string& title) {
        // All three conditions are needed: an earlier popup may still be showing under another
        // title, and the right one may be up but not yet accept presses.
        ASSERT_TRUE(frames->StepUntil(
            [&] {
                Popup* shown = overlays->popups->ActivePopup();
                return shown && shown->CanBePressed() && shown->Title() == title;
            },
            6000))
            << "no popup '" << title << "'";
    }
    // Each log line naming the endpoint adds one, since the comparison's bool converts to 0 or 1.
    int claimsSeenByServer() {
        int claims = 0;
        for (const std::string& line : server.LogLines())
            claims += line.find("updateDailyReward") != std::string::npos;
        return claims;
    }
};

TEST_F(DailyRewardTest, TheOfferTitleCountsTheClaimsLeftAndItsContentIsTheAmount) {
    configure(3600);
    // The title reads claims left over the configured maximum of 3. A count of -1 is shown as 0,
    // so a negative allowance never reaches the player.
    for (auto [times, title] :
         {std::pair{2, "Collect Free Diamonds! (2/3)"}, std::pair{-1, "Collect Free Diamonds! (0/3)"}}) {
        account->SetDailyRewardTimes(times);
        reward->OpenRewardPopup(nullptr);
        answer(title, DailyReward::DeclineButton);
    }
    account->SetDailyRewardTimes(1);
    reward->OpenRewardPopup(nullptr);
    frames->h.StepFor(0.5);
    EXPECT_EQ(overlays->popups->ActivePopup()->Content(), "5");
    EXPECT_EQ(overlays->popups->ActivePopup()->Buttons(),
              (std::vector<std::string>{"Watch now", "Maybe next time"}));
}

TEST_F(DailyRewardTest, TheCountdownRunsToTheRefreshTimeAndThenTheAllowanceRefills) {
    // The clock reads noon exactly in the next frame, and the refresh time is 90 s after it.
    setClock(static_cast<double>(frames->h.Frame() + 1) * frames->h.dt);
    // This time is written with "T" and "Z", while configure() uses a space and no zone; both
    // forms have to be read.
    config->ApplyJson({{"daily_reward_hearts", 5},
                       {"daily_reward_hearts_max_count", 3},
                       {"daily_refresh_time", "2026-12-24T12:01:30Z"}});
    account->SetDailyRewardTimes(1);
    // This frame brings the clock to exactly 12:00:00, so 12:01:30 is 90 s away. One second later
    // 89 remain and after 88 more just 1, with the allowance still untouched. The last second
    // reaches the refresh time and lifts the allowance from 1 to 3.
    frames->h.Step();
    EXPECT_EQ(reward->Countdown(), 90);
    EXPECT_TRUE(reward->RewardObtainable());
    frames->h.StepFor(1);
    EXPECT_EQ(reward->Countdown(), 89);
    frames->h.StepFor(88);
    EXPECT_EQ(reward->Countdown(), 1);
    EXPECT_EQ(account->DailyRewardTimes(), 1);
    frames->h.StepFor(1);
    EXPECT_EQ(account->DailyRewardTimes(), 3);
    EXPECT_EQ(reward->Countdown(), 9999999);

    // A full allowance is left alone, and a refresh time that cannot be read refills nothing.
    account->SetDailyRewardTimes(0);
    config->ApplyJson({{"daily_refresh_time", "tomorrow"}});
    frames->h.StepFor(1);
    EXPECT_EQ(account->DailyRewardTimes(), 0);
    EXPECT_FALSE(reward->RewardObtainable());
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "'tomorrow' is not a date and time"));
}

TEST_F(DailyRewardTest, DecliningOrALimitReachedEndsWithoutAVideo) {
    configure(3600);
    int callbacks = 0;
    int videos = 0;
    // Counts every rewarded video operation that ends, whichever code started it, so zero at the
    // end shows that neither path ran one.
    const engine::ListenerId shows =
        Operation_ShowRewardBasedVideo::Ended.Add([&](const std::string&, bool) { ++videos; });
    account->SetDailyRewardTimes(2);
    reward->OpenRewardPopup([&] { ++callbacks; });
    answer("Collect Free Diamonds! (2/3)", DailyReward::DeclineButton);
    EXPECT_EQ(callbacks, 1);

    account->SetDailyRewardTimes(0);
    reward->OpenRewardPopup([&] { ++callbacks; });
    // The watch button can be pressed with no claims left; the press leads to the limit popup in
    // place of a video. The callback has run by the time that popup is answered, which brings the
    // total to 2.
    answer("Collect Free Diamonds! (0/3)", DailyReward::WatchButton);
    waitFor(DailyReward::LimitTitle);
    EXPECT_EQ(overlays->popups->ActivePopup()->Content(),
              "You have reached today's limit.\nCome back tomorrow!");
    answer(DailyReward::LimitTitle, DailyReward::OkayButton);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(videos, 0);
    EXPECT_EQ(ads->screen.Showing(), nullptr);
    // The event is static and outlives the test, while the listener refers to the local `videos`,
    // so it has to be removed here.
    Operation_ShowRewardBasedVideo::Ended.Remove(shows);
}

TEST_F(DailyRewardTest, AWatchedVideoIsReportedAndTheGainConfirmed) {
    login();
    // The 3 comes from the server's configuration fetched by login(); this test never calls
    // configure().
    ASSERT_EQ(account->DailyRewardTimes(), 3);
    const int balance = account->KeyCount();
    int callbacks = 0;
    ads->screen.SetAnswer(engine::ads::AdAnswer::WatchToEnd);
    // The first round goes through the button component, which also logs the analytics event
    // checked below. The second round calls OpenRewardPopup directly so that its callback can be
    // counted.
    frames->h.engine().CreateObject("DailyRewardButton")->AddComponent<DailyRewardButton>()->Press();
    answer("Collect Free Diamonds! (3/3)", DailyReward::WatchButton);
    // The primary network's video rewards at its impression; the claim goes to the server meanwhile.
    waitFor("Free Diamonds");
    EXPECT_EQ(overlays->popups->ActivePopup()->Content(), "You have earned 5 free diamonds!");
    answer(DailyReward::GainTitle, "Okay");
    EXPECT_EQ(account->KeyCount(), balance + 5);
    EXPECT_EQ(account->DailyRewardTimes(), 2);
    EXPECT_EQ(claimsSeenByServer(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Analytics event 'daily_reward_button_pressed'"));

    reward->OpenRewardPopup([&] { ++callbacks; });
    answer("Collect Free Diamonds! (2/3)", DailyReward::WatchButton);
    answer(DailyReward::GainTitle, DailyReward::OkayButton);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(account->DailyRewardTimes(), 1);
}

TEST_F(DailyRewardTest, AVideoNotWatchedToTheEndIsNotReported) {
    login();
    // The primary network rewards at the impression, so closing its video early would still earn
    // the reward. With no fill there, the secondary network serves the video and an early close
    // goes unrewarded.
    ads->primary.fills = false;
    ads->screen.SetAnswer(engine::ads::AdAnswer::CloseEarly);
    reward->OpenRewardPopup(nullptr);
    // Leaves time for two loads in a row: the primary fails after 0.5 s and the secondary then
    // needs another 0.5 s.
    frames->h.StepFor(1.5);
    answer("Collect Free Diamonds! (3/3)", DailyReward::WatchButton);
    waitFor("Ads canceled");
    EXPECT_EQ(overlays->popups->ActivePopup()->Content(), "");
    answer(DailyReward::CanceledTitle, "Okay");
    EXPECT_EQ(account->DailyRewardTimes(), 3);
    EXPECT_EQ(claimsSeenByServer(), 0);
}

TEST_F(DailyRewardTest, AFailedReportIsRetriedWithoutAnotherVideoAndARefusalEndsTheClaims) {
    login();
    ads->screen.SetAnswer(engine::ads::AdAnswer::WatchToEnd);
    reward->OpenRewardPopup(nullptr);
    // The half-second ad load finishes before the server stops, so the video can play and only the
    // report of it fails.
    frames->h.StepFor(1);
    server.Stop();
    answer("Collect Free Diamonds! (3/3)", DailyReward::WatchButton);
    waitFor("Opps");
    // The server must be back before the popup is answered, because pressing "Okay" sends the
    // report again.
    server.Restart();
    answer("Opps", "Okay");
    answer(DailyReward::GainTitle, DailyReward::OkayButton);
    EXPECT_EQ(account->DailyRewardTimes(), 2);
    // Each video shown by the primary network logs one impression, so a count of one proves that
    // the retry played no second video.
    int shown = 0;
    for (const auto& line : log.Lines())
        shown += line.text == "FB RewardedVideo ad logged impression.";
    EXPECT_EQ(shown, 1);

    // The server counts the claims of the day too: once it refuses, the allowance is spent.
    ASSERT_TRUE(frames->StepUntil([&] { return ads->screen.Showing() == nullptr; }));
    // These two claims go straight to the server. With the one reported above they use up its
    // three for the day, while the account still counts 2 left, as the next title shows.
    for (int i = 0; i < 2; ++i) {
        Operation_GetDailyReward claim(account->UserID(), account->Token());
        ASSERT_TRUE(frames->StepUntil([&] { return claim.Done(); }));
    }
    reward->OpenRewardPopup(nullptr);
    frames->h.StepFor(1.5);
    answer("Collect Free Diamonds! (2/3)", DailyReward::WatchButton);
    answer(DailyReward::LimitTitle, DailyReward::OkayButton);
    // The server's refusal overrides the local count, which drops from 2 to 0 at once.
    EXPECT_EQ(account->DailyRewardTimes(), 0);
}

TEST(CurrencyBar, ReadsUnlimitedAndRedrawsOnABalanceChange) {
    engine::Harness harness;
    engine::GameObject* object =
        engine::CreateUIObject(harness.engine(), "Bar", engine::CreateCanvas(harness.engine(), "Canvas"));
    auto* label = object->AddComponent<engine::RichTextLabel>();
    auto* bar = object->AddComponent<CurrencyBar>();
    bar->heartLabel = label;
    // The label was assigned after the component was added, so switching the bar off and on makes
    // it draw into that label.
    bar->SetEnabled(false);
    bar->SetEnabled(true);
    EXPECT_EQ(label->Text(), CurrencyBar::HeartText);
    // The drawn text is the same constant for any balance, so the label is emptied first; only a
    // new redraw can fill it again.
    label->SetText("");
    PlayerAccount::Instance()->SetKeyCount(7);
    EXPECT_EQ(label->Text(), CurrencyBar::HeartText);
    // A disabled bar must not react to balance changes: the label stays empty when the count
    // becomes 8.
    bar->SetEnabled(false);
    label->SetText("");
    PlayerAccount::Instance()->SetKeyCount(8);
    EXPECT_EQ(label->Text(), "");
}

}  // namespace
