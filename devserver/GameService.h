#pragma once
// The game's seven endpoints, from a request body to a reply, over a Storage and the catalogue. It
// knows nothing of HTTP beyond the status of its reply: the server in GameServer.h reads the requests
// and writes the replies. Every request is checked whole (fields present, within their bounds, numbers
// that are numbers) before anything is read from or written to the store, so a refused request changes
// nothing. Thread-safe: requests run concurrently, and the store orders their writes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/Catalogue.h"
#include "devserver/Storage.h"

namespace devserver {

class Form;
struct SaveRequest;

enum class Endpoint {
    ForceUpgrade,
    GetAccount,
    GetGameConfig,
    GetBookList,
    UpdateBookStatus,
    UpdateUserAction,
    UpdateDailyReward,
};

// The path prefix of every endpoint, and the endpoint of a request path.
inline constexpr std::string_view endpointPrefix = "/Vantrel/public/index.php/v1/";
std::optional<Endpoint> EndpointOfPath(std::string_view path);
std::string_view EndpointName(Endpoint endpoint);

// What the server hands out and charges; the configuration reply reports it.
struct GameRules {
    std::string androidVersion = "1.0.0";  // the lowest app version still supported
    std::string iosVersion = "1.0.0";
    std::string patchVersion = "1.0.0";  // names the content folder
    std::int32_t startHearts = 10;       // a new account's balance
    std::int32_t dailyRewardHearts = 5;
    std::int32_t dailyRewardClaims = 3;  // claims per UTC day
    std::int32_t chapterRewardDiamonds = 0;
    std::int32_t extraRewardDiamonds = 0;
    // Off, a login by user_id alone opens the account, as the game's login request carries no token;
    // on, a login that names an account needs its token too (for clients that keep theirs).
    bool requireLoginToken = false;
};

struct ServiceReply {
    int httpStatus = 200;
    std::string contentType = "application/json";
    std::string body;
    // For the request log: the first characters of the account's ID and, for a refused request, why.
    // Never a token or any other value of the request.
    std::string user;
    std::string note;
};

class GameService {
public:
    // Unix time in seconds, UTC.
    using Clock = std::function<std::int64_t()>;

    GameService(Storage& storage, Catalogue catalogue, GameRules rules, Clock clock);

    ServiceReply Handle(Endpoint endpoint, std::string_view body);

    // While on, the version check reports maintenance and every other call answers status_code 102.
    void SetMaintenance(bool on) { maintenance = on; }
    bool Maintenance() const { return maintenance; }

private:
    ServiceReply forceUpgrade(const Form& form);
    ServiceReply getAccount(const Form& form);
    ServiceReply getGameConfig(StorageTx& tx, const AccountRow& account);
    ServiceReply getBookList(StorageTx& tx, const AccountRow& account);
    ServiceReply updateBookStatus(StorageTx& tx, const AccountRow& account, const SaveRequest& save);
    ServiceReply updateUserAction(StorageTx& tx, AccountRow& account, const Form& form);
    ServiceReply updateDailyReward(StorageTx& tx, AccountRow& account);

    std::int32_t reachableChapter(const std::vector<ChapterRow>& chapters, const CatalogueBook& book) const;
    std::int32_t claimsLeft(const AccountRow& account, std::int64_t now) const;
    std::string accountReply(StorageTx& tx, const AccountRow& account, std::int64_t now) const;

    Storage& storage;
    Catalogue catalogue;
    GameRules rules;
    Clock clock;
    std::atomic<bool> maintenance{false};
};

// "YYYY-MM-DD HH:MM:SS" of a Unix time, in UTC.
std::string FormatUtc(std::int64_t seconds);

}  // namespace devserver
