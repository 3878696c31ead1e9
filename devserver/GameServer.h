#pragma once
// The reference game server: the game's endpoints under "/Vantrel/public/index.php/v1/" and the content
// folder under "/vantrel2bundle/", over HTTP on one port. It runs in its own program (velorath-server)
// or inside a test, which starts it on an ephemeral loopback port:
//
//     devserver::ServerOptions options;
//     options.dbPath = dir + "/game.db";
//     auto started = devserver::GameServer::Start(options);
//     if (!started.server) FAIL() << started.error;
//     std::string base = started.server->BaseUrl();  // "http://127.0.0.1:PORT/"
//     ...
//     started.server->Stop();                        // also done by the destructor
//
// Start returns once the port accepts connections. Requests run on a pool of threads; the handlers
// never write to the game's log, only to the sink in the options.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devserver/GameService.h"

namespace devserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                // 0 picks a free port; Port() tells which
    std::string dbPath;          // SQLite file, created when missing; required
    bool durableCommits = true;  // each save reaches the disk before it is answered
    std::string contentDir;      // served under /vantrel2bundle/; empty serves no content
    std::string catalogPath;     // catalogue file; empty gives an empty catalogue
    std::string catalogText;     // or the catalogue itself, used when catalogPath is empty
    GameRules rules;
    bool maintenance = false;
    std::string faults;  // a fault plan, see Faults.h
    int threads = 16;    // requests served at once (a keep-alive connection holds one)
    std::size_t maxBodyBytes = 256 * 1024;
    bool logRequests = true;  // one line per request; refusals and errors are always logged
    // Unix time in seconds; the system clock when empty. Tests set it to move the day forward.
    std::function<std::int64_t()> clock;
    // Receives each log line; stderr when empty. Called from the request threads, one line at a time.
    std::function<void(std::string_view)> log;
};

class GameServer {
public:
    struct Started {
        std::unique_ptr<GameServer> server;  // nothing when the server could not start
        std::string error;
    };

    static Started Start(ServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    int Port() const;
    // "http://HOST:PORT/", the game's GAME_SERVER_URL.
    std::string BaseUrl() const;
    // BaseUrl() + "vantrel2bundle/", the game's ASSETBUNDLE_SERVER_URL.
    std::string ContentUrl() const;

    void SetMaintenance(bool on);
    // Adds steps to the fault plan; false and an error text for a malformed plan.
    bool AddFaults(std::string_view spec, std::string& error);
    // Requests still planned to fail.
    int PendingFaults() const;

    // Closes the port and every open connection at once, as a server going down would: a request in
    // progress may still reach the store, but its reply is lost. Idempotent. A new Start on the same
    // port and database carries on where this one stopped.
    void Stop();

    class Impl;

private:
    explicit GameServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace devserver
