/*
 * Keeps the claim allowance held in PlayerAccount and runs the flow that spends it. Update calls
 * refill, which puts a lowered allowance back to its maximum once the configured refresh time has
 * come and until then updates the countdown. OpenRewardPopup runs the same refill, shows the offer
 * and lets its watch button start DoGetDailyReward. That task waits for the video and then for the
 * server, and lowers the allowance only after the server has answered.
 */
#include "game/rewards/DailyReward.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/Log.h"
#include "engine/UtcDateTime.h"
#include "engine/services/WallClock.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/content/LoadingBar.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/rewards/AdFallback.h"
#include "game/rewards/Admob.h"
#include "game/rewards/FBAudienceNetwork.h"
#include "game/rewards/Operation_ShowRewardBasedVideo.h"
#include "game/server/ServerOperations.h"

std::string DailyReward::OfferTitle(std::int32_t rewardTimes) {
    return "Collect Free Diamonds! (" + std::to_string(rewardTimes < 0 ? 0 : rewardTimes) + "/3)";
}

std::string DailyReward::GainContent(std::int32_t hearts) {
    return "You have earned " + std::to_string(hearts) + " free diamonds!";
}

void DailyReward::Start() {
    takeServices();
}

// Fills only the handles that are empty, so it can run again from OpenRewardPopup, which may be
// called before Start.
void DailyReward::takeServices() {
    if (!playerAccount)
        playerAccount = PlayerAccount::Instance();
    if (!gameConfig)
        gameConfig = GameConfig::Instance();
}

void DailyReward::Update() {
    refill();
}

void DailyReward::refill() {
    PlayerAccount* account = playerAccount.Get();
    GameConfig* config = gameConfig.Get();
    if (!account || !config)
        return;
    // Taken before the refill below, so an allowance refilled from 0 turns this flag true at the
    // next call. Update overwrites whatever SetRewardObtainable stored.
    rewardObtainable = account->DailyRewardTimes() > 0;
    if (account->DailyRewardTimes() >= config->DailyRewardHeartsMaxCount())
        return;
    const std::optional<std::int64_t> refresh = engine::ParseUtcDateTime(config->DailyRefreshTime());
    if (!refresh) {
        // Without a readable refresh time the allowance stays as it is rather than refill every frame.
        if (unreadableRefreshTime != config->DailyRefreshTime()) {
            // Remembering the text limits the warning to one per unreadable value; a different bad
            // value is logged again.
            unreadableRefreshTime = config->DailyRefreshTime();
            engine::Log::Warning("[DailyReward] The refresh time '" + unreadableRefreshTime +
                                 "' is not a date and time; the daily reward is not refilled");
        }
        return;
    }
    const std::int64_t left = *refresh - engine::WallClock::Now().time_since_epoch().count();
    if (left <= 0) {
        countdown = IdleCountdown;
        account->SetDailyRewardTimes(config->DailyRewardHeartsMaxCount());
        return;
    }
    // The 64-bit difference is capped before it is narrowed: 3000000000 becomes 2147483647 where
    // int has 32 bits, instead of wrapping to a negative countdown.
    countdown =
        left >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(left);
}

void DailyReward::OpenRewardPopup(std::function<void()> callback) {
    // A service made by this very press has not refilled yet, and the offer counts the claims left.
    takeServices();
    refill();
    PlayerAccount* account = PlayerAccount::Instance();
    GameConfig* config = GameConfig::Instance();
    const std::int32_t times = account ? account->DailyRewardTimes() : 0;
    const std::int32_t hearts = config ? config->DailyRewardHearts() : 0;
    PopupManager* manager = PopupManager::Instance();
    if (manager) {
        // The dialog can outlive this object, so the watch button resolves a handle when pressed
        // and starts nothing if the service is gone. Declining runs the callback directly, while
        // watching passes it on to the task.
        engine::Handle<DailyReward> self(this);
        ModalPopup::parameter offer{OfferTitle(times),
                                    std::to_string(hearts),
                                    WatchButton,
                                    DeclineButton,
                                    [self, callback] {
                                        if (DailyReward* reward = self.Get())
                                            reward->StartTask(reward->DoGetDailyReward(callback));
                                    },
                                    callback};
        if (RewardPopup.IsSet())
            manager->ShowPopup(RewardPopup, offer);
        else
            manager->ShowPopup(typeid(ModalPopup), offer);
    } else {
        engine::Log::Warning("[DailyReward] The offer cannot be shown: there is no popup manager");
    }
    // Starts loading while the player still reads the offer. With no claims left the task ends at
    // the limit alert, so no video is needed.
    if (times > 0)
        PreloadRewardedVideoWithFallback();
}

// The callback is taken by value because the task outlives the button handler that started it.
engine::Task DailyReward::DoGetDailyReward(std::function<void()> callback) {
    FBAudienceNetwork::Instance();
    Admob::Instance();
    // A handle rather than a plain pointer, since the account may disappear during the waits
    // below; it is tested again after the last one.
    engine::Handle<PlayerAccount> account(PlayerAccount::Instance());
    if (!account)
        co_return;
    if (account->DailyRewardTimes() <= 0) {
        AlertPopup::ShowDefault({LimitTitle, LimitContent, OkayButton, callback});
        co_return;
    }

    LoadingBar::ShowIcon();
    {
        Operation_ShowRewardBasedVideo video;
        co_await video;
        LoadingBar::HideIcon();
        // A video that was not rewarded ends the flow before anything is reported, so the
        // allowance stays as it was.
        if (!video.rewardSuccess()) {
            AlertPopup::ShowDefault({CanceledTitle, "", OkayButton, callback});
            co_return;
        }
    }

    // Builds a new operation for each attempt and reads the user ID and token at that moment, so a
    // retry uses the current ones.
    auto report = [&account] {
        return std::make_unique<Operation_GetDailyReward>(account ? account->UserID() : std::string(),
                                                          account ? account->Token() : std::string());
    };
    std::unique_ptr<Operation_GetDailyReward> claim = report();
    co_await *claim;
    // A reply that refuses the claim is the server's count of the period's claims, not a network
    // failure: asking again would be refused for ever.
    while (!claim->apiSuccess && claim->resultCode == 0) {
        co_await NetworkAlert::doShowAndWait();
        // Only the report is repeated; the video already watched still counts.
        claim = report();
        co_await *claim;
    }
    if (!account)
        co_return;
    if (!claim->apiSuccess) {
        engine::Log::Warning("[DailyReward] The server refused the claim (result_code " +
                             std::to_string(claim->resultCode) + "); no claim is left in this period");
        // Brings the local count in line with the server's refusal, so the next offer shows 0
        // claims left.
        account->SetDailyRewardTimes(0);
        AlertPopup::ShowDefault({LimitTitle, LimitContent, OkayButton, callback});
        co_return;
    }

    // The claim is spent here, after success: 3 claims left become 2.
    account->SetDailyRewardTimes(account->DailyRewardTimes() - 1);
    GameConfig* config = GameConfig::Instance();
    AlertPopup::parameter gain{GainTitle, GainContent(config ? config->DailyRewardHearts() : 0), OkayButton,
                               [callback] {
                                   if (callback)
                                       callback();
                               }};
    // The same parameter record serves both ways, because diamondGetPopup is an AlertPopup
    // template too.
    if (PopupManager* manager = PopupManager::Instance(); manager && manager->diamondGetPopup)
        manager->ShowPopup(PopupSource(manager->diamondGetPopup), gain);
    else
        AlertPopup::ShowDefault(gain);
    // Prepares the video for a following claim; after the last one, going from 1 to 0, nothing is
    // loaded.
    if (account->DailyRewardTimes() > 0)
        PreloadRewardedVideoWithFallback();
}
