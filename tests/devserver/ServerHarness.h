#pragma once
// A reference server of its own for each test: a fresh database in a scratch folder, an ephemeral
// loopback port, a clock the test moves, and the server's log lines kept for assertions. Requests go
// through real sockets with a plain HTTP client.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devserver/GameServer.h"

namespace devserver::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// 2024-05-01 10:00:00 UTC.
inline constexpr std::int64_t startTime = 1714557600;

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

struct Reply {
    bool answered = false;  // false when the connection failed or closed without a reply
    int status = 0;
    std::string body;
    std::string contentType;
    nlohmann::ordered_json json;  // discarded when the body is not JSON; keys in the order sent
};

struct Account {
    std::string userId;
    std::string token;
};

std::string FormEncode(const Fields& fields);

// A random UUID: lower-case hex, version 4, variant 10.
bool IsVersion4Uuid(std::string_view text);
// 64 lower-case hex digits.
bool IsHexToken(std::string_view text);

class ServerHarness {
public:
    explicit ServerHarness(const std::function<void(ServerOptions&)>& configure = {});
    ~ServerHarness();

    GameServer& Server() { return *server; }
    const ServerOptions& Options() const { return options; }

    // Starts a new server on the same port and database after Stop.
    void Restart();

    // POSTs the form to an endpoint path below the endpoint prefix ("acc/getAccount").
    Reply Post(const std::string& endpoint, const Fields& fields);
    Reply PostRaw(const std::string& path, const std::string& body,
                  const std::string& contentType = "application/x-www-form-urlencoded");

    // The common fields the game sends, after the given ones.
    static Fields With(Fields fields);
    Fields Auth(const Account& account) const;

    // A new account from a first login; fails the test when the login does not work.
    Account NewAccount(const std::string& facebookId = "");
    nlohmann::ordered_json Login(const Account& account);

    std::vector<std::string> LogLines();

    std::atomic<std::int64_t> now{startTime};
    ScratchDir dir;

private:
    ServerOptions options;
    std::unique_ptr<GameServer> server;
    std::mutex logLock;
    std::vector<std::string> logLines;
};

// Sends `request` as it stands on a new connection and returns everything that comes back.
std::string RawExchange(int port, const std::string& request);

}  // namespace devserver::testing
