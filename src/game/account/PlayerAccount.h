#pragma once
// The player's account as the server last sent it: identity and token, the heart balance, the
// daily-reward counter, one progress record per chapter touched and the story keys collected. It finds
// or creates chapter records, reads story keys, logs in and saves a chapter's progress with its story
// keys, keeping a copy of an unsent save in the persistent store until the server has accepted it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Event.h"
#include "engine/Task.h"
#include "game/account/ActionData.h"
#include "game/account/ChapterStatus.h"
#include "game/account/KeyValuePair.h"
#include "game/core/Singleton.h"

struct loginEventArgs {
    std::string user_id;  // the account's user_id when the event is raised
};

// What listeners of keyCountChanged are.
using CurrencyChanged = std::function<void(std::int32_t oldValue, std::int32_t newValue)>;

class PlayerAccount : public Singleton<PlayerAccount> {
public:
    using LoginEvent = engine::Event<PlayerAccount*, const loginEventArgs&>;

    static constexpr std::string_view PersistKey_UserID = "USER_ID";
    static constexpr std::string_view PersistKey_FacebookID = "FACEBOOK_ID";
    // The access token of the last login, sent with the next login of the same account.
    static constexpr std::string_view PersistKey_Token = "TOKEN";
    // The user ID that token belongs to.
    static constexpr std::string_view PersistKey_TokenOwner = "TOKEN_USER_ID";
    // The JSON of the chapter record of a save that has not reached the server.
    static constexpr std::string_view PersistKey_CachedSave = "CACHEDSAVE";
    // Where a cached save that no longer reads as a chapter record is kept, so that nothing is lost.
    static constexpr std::string_view PersistKey_UnreadableSave = "CACHEDSAVE_UNREADABLE";

    // Raised by SetKeyCount only; a reply that carries key_count writes it silently.
    engine::Event<std::int32_t, std::int32_t> keyCountChanged;
    LoginEvent loginSuccess;
    LoginEvent loginFailed;

    const std::string& UserID() const { return user_id; }
    const std::string& Token() const { return token; }
    const std::string& FacebookID() const { return facebook_id; }

    std::int32_t KeyCount() const { return key_count; }
    // A negative value is ignored; otherwise listeners hear (old, new) before the balance changes, so
    // they still read the old one from the account.
    void SetKeyCount(std::int32_t value);
    std::int32_t DailyRewardTimes() const { return daily_reward_times; }
    void SetDailyRewardTimes(std::int32_t value) { daily_reward_times = value; }

    // The first record of that chapter, or a new one appended to the list; nullptr before the first
    // login. Records are shared so that one held by a flow stays valid after a login replaced the list
    // (it is then no longer the account's).
    std::shared_ptr<ChapterStatus> GetSaveData(std::int32_t book_id, std::int32_t chapter_id);
    // Every record of the book in list order, possibly none; nothing before the first login.
    std::optional<std::vector<std::shared_ptr<ChapterStatus>>> GetSaveData(std::int32_t book_id) const;
    // The value of the first entry with exactly that key; empty when there is none.
    std::string GetKeyValue(std::string_view keyTitle) const;

    // Fetches the account from the server; the outcome is raised as loginSuccess or loginFailed. A
    // non-empty userID is sent with its token: the account's own, else the one stored by the last login
    // when it belongs to that user ID (or was stored without its owner).
    void Login(const std::string& userID, const std::string& facebookID);
    // Saves one of the account's own records (from GetSaveData) with the story keys just collected, as a
    // task on this object that retries after the network alert until the server accepts it; the keys
    // join the account only then. While another save is still on its way, a save that gets through leaves
    // the cached copy to it. A record that is not one of the account's sends nothing.
    void SaveBookStatus(const std::shared_ptr<ChapterStatus>& bookStatus,
                        std::optional<std::vector<KeyValuePair>> keys = std::nullopt);
    // Sends the save a former run left in "CACHEDSAVE" again, without keys. One that no longer reads as a
    // chapter record moves to "CACHEDSAVE_UNREADABLE" (or the first free "CACHEDSAVE_UNREADABLE_N") with a
    // warning. Saves that a server-side error left waiting for ever are given up: this one stands for them.
    void ReplayCachedSave();
    // Save tasks that have not yet been accepted by the server.
    int PendingSaves() const { return static_cast<int>(pendingSaves->size()); }
    // Whether the account service has a save under way, for a run or a window that waits for it on its
    // way out.
    static bool AnySaveUnderWay() {
        PlayerAccount* account = Instance();
        return account && account->PendingSaves() > 0;
    }

    // Applies the account reply: fields whose keys are present are overwritten, lists replaced whole. A
    // value that cannot be read keeps its field and logs one warning naming it. A reply that is not an
    // object changes nothing, logs a warning and returns false.
    bool ApplyAccountReply(const nlohmann::json& reply);
    // Sets a story key the server accepted: the first entry with that key takes the value, else the pair
    // is appended; the list is made if absent. An empty key is never stored.
    void MergeKeyValue(const std::string& key, const std::string& value);

    // Read-only views of the lists, for diagnostics and tests.
    const std::optional<std::vector<std::shared_ptr<ChapterStatus>>>& BookStatusData() const {
        return bookStatusData;
    }
    const std::optional<std::vector<KeyValuePair>>& BookDependencyData() const { return bookDependencyData; }

protected:
    void Awake() override;

private:
    // A save task not yet accepted by the server.
    struct PendingSave {
        std::shared_ptr<ChapterStatus> record;
        // APICaller's count of server-side errors when the save began its current wait, for its request or
        // for the player's "Okay". A server-side error swallows the call that got it and drops the alerts
        // still queued, so a save that began waiting before one may never go on.
        std::uint64_t waitingSinceServerErrors = 0;
    };
    using PendingList = std::vector<std::shared_ptr<PendingSave>>;

    // Began its current wait before a later server-side error, which may have swallowed it.
    static bool swallowed(const PendingSave& save);
    engine::Task doSaveBookToServer(std::shared_ptr<ChapterStatus> bookStatus,
                                    std::optional<std::vector<KeyValuePair>> keys);
    void onLoginReply(const std::string& text);

    // The account's fields as (JSON key, field) pairs, in table order.
    template <class F>
    void visitFields(F&& f);

    std::string user_id;
    std::string device_id;
    std::string facebook_id;
    std::string twitter_id;
    std::string language_code;
    std::int32_t gem_count = 0;
    std::int32_t key_count = 0;
    std::string create_date;
    std::string login_date;
    std::string free_key_date;
    bool is_first_login = true;
    std::string token;
    std::string expire_date;
    std::int32_t daily_reward_times = 0;
    std::optional<std::vector<ActionData>> actionData;
    std::optional<std::vector<std::shared_ptr<ChapterStatus>>> bookStatusData;
    std::optional<std::vector<KeyValuePair>> bookDependencyData;
    // In the order they started. Shared with the tasks, which may end after the account when the engine
    // shuts down.
    std::shared_ptr<PendingList> pendingSaves = std::make_shared<PendingList>();
};
