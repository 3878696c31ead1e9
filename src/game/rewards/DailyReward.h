#pragma once
// The daily reward: a few free claims per period, each paid for by a rewarded video and reported to
// the server, which answers with the new balance. It keeps the account's allowance in step with the
// configuration's refresh time (read as UTC, against the WallClock), offers the reward in a dialog and runs
// one claim as a task: video, report, confirmation. It does not show the menu's button or counter.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Handle.h"
#include "engine/Task.h"
#include "game/core/Singleton.h"
#include "game/popup/PopupManager.h"

class GameConfig;
class PlayerAccount;

class DailyReward : public Singleton<DailyReward> {
public:
    static constexpr int IdleCountdown = 9999999;

    static constexpr const char* WatchButton = "Watch now";
    static constexpr const char* DeclineButton = "Maybe next time";
    static constexpr const char* LimitTitle = "Limit reached";
    static constexpr const char* LimitContent = "You have reached today's limit.\nCome back tomorrow!";
    static constexpr const char* CanceledTitle = "Ads canceled";
    static constexpr const char* GainTitle = "Free Diamonds";
    static constexpr const char* OkayButton = "Okay";
    // "Collect Free Diamonds! (2/3)": the claims left, 0 when negative; the denominator is always 3.
    static std::string OfferTitle(std::int32_t rewardTimes);
    static std::string GainContent(std::int32_t hearts);

    // The offer dialog; the popup manager's default two-button dialog when the scene sets none.
    PopupSource RewardPopup;

    // Offers the reward; `callback` (may be empty) runs when the flow ends without a claim or once a
    // claim has been confirmed.
    void OpenRewardPopup(std::function<void()> callback);
    engine::Task DoGetDailyReward(std::function<void()> callback);

    bool RewardObtainable() const { return rewardObtainable; }
    void SetRewardObtainable(bool value) { rewardObtainable = value; }
    int Countdown() const { return countdown; }
    void SetCountdown(int value) { countdown = value; }

protected:
    void Start() override;
    void Update() override;

private:
    void takeServices();
    void refill();

    bool rewardObtainable = false;
    int countdown = IdleCountdown;
    engine::Handle<PlayerAccount> playerAccount;
    engine::Handle<GameConfig> gameConfig;
    // The refresh time that could not be read, warned about once.
    std::string unreadableRefreshTime;
};
