#pragma once
// The seven endpoints of the game server: each builds its APICall (the URL under the server's base and
// its form fields in the order the server reads them) and starts it on APICaller. The reply records
// each endpoint answers with sit beside it; what the game does with a reply is the operations' work.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/account/Forward.h"
#include "game/account/RecordJson.h"
#include "game/server/APICaller.h"
#include "game/server/UserAction.h"

// The reply of the endpoints that report a result: the chapter actions and saves.
struct ResultResponse {
    std::string result;
    std::int32_t result_code = 0;
};

class API_ForceUpgrade {
public:
    struct Response {
        std::int32_t id = 0;
        std::string ios_version;  // lowest supported version, three dot-separated numbers
        std::string aos_version;
        bool is_force_upgrade = false;
        bool is_maintenance = false;
        std::string ios_link;
        std::string aos_link;
        std::string maintenance_message;
        std::string language_code;
    };

    static APICall CreateAPICall();
    static void Call(APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/forceUpgrade";
};

class API_GetAccount {
public:
    // The reply is the account record itself (PlayerAccount).
    static APICall CreateAPICall(const std::string& userID, const std::string& facebookID,
                                 const std::string& token);
    static void Call(const std::string& userID, const std::string& facebookID, const std::string& token,
                     APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/acc/getAccount";
};

class API_GetGameConfig {
public:
    // The reply is the configuration record (GameConfig), possibly inside a one-element array.
    static APICall CreateAPICall(const std::string& userID, const std::string& token);
    static void Call(const std::string& userID, const std::string& token,
                     APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/getGameConfig";
};

class API_GetBookList {
public:
    // The reply is the catalogue (BookList).
    static APICall CreateAPICall(const std::string& userID, const std::string& token);
    static void Call(const std::string& userID, const std::string& token,
                     APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/book/getBookList";
};

class API_UpdateBookStatus {
public:
    using Response = ResultResponse;

    // Without a status only the common fields and dependency_data go; without keys dependency_data is
    // empty, and an empty key list sends "[]".
    static APICall CreateAPICall(const std::string& userID, const std::string& token,
                                 const ChapterStatus* status, const std::vector<KeyValuePair>* keys);
    static void Call(const std::string& userID, const std::string& token, const ChapterStatus* status,
                     const std::vector<KeyValuePair>* keys, APICaller::DoneCallback doneCallback,
                     APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/book/updateBookStatus";
};

class API_UpdateUserAction {
public:
    using Response = ResultResponse;

    static APICall CreateAPICall(const std::string& userID, const std::string& token,
                                 const UserAction& userAction);
    static void Call(const std::string& userID, const std::string& token, const UserAction& userAction,
                     APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/book/updateUserAction";
};

class API_UpdateDailyReward {
public:
    struct Result {
        std::int32_t key = 0;            // the new heart balance
        std::string daily_refresh_time;  // not read by the game
    };
    struct Response {
        std::optional<Result> result;  // nothing when the reply has none, or one without a readable key
        std::int32_t result_code = 0;  // 200: the reward was granted
    };
    // Reads the reply; nothing when it is not an object of this shape.
    static std::optional<Response> ReadResponse(std::string_view text);

    static APICall CreateAPICall(const std::string& userID, const std::string& token);
    static void Call(const std::string& userID, const std::string& token,
                     APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback);

private:
    static constexpr std::string_view APINAME = "Vantrel/public/index.php/v1/updateDailyReward";
};

namespace recordjson {

template <>
struct Fields<ResultResponse> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("result", r.result);
        f("result_code", r.result_code);
    }
};

template <>
struct Fields<API_ForceUpgrade::Response> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("id", r.id);
        f("ios_version", r.ios_version);
        f("aos_version", r.aos_version);
        f("is_force_upgrade", r.is_force_upgrade);
        f("is_maintenance", r.is_maintenance);
        f("ios_link", r.ios_link);
        f("aos_link", r.aos_link);
        f("maintenance_message", r.maintenance_message);
        f("language_code", r.language_code);
    }
};

template <>
struct Fields<API_UpdateDailyReward::Result> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("key", r.key);
        f("daily_refresh_time", r.daily_refresh_time);
    }
};

}  // namespace recordjson
