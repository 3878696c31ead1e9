#pragma once
// The reference game server started inside the test process on an ephemeral loopback port, with a
// database in a scratch folder of its own, a small catalogue, and its log lines kept so that tests can
// search them. It can be stopped and brought back on the same port and database.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/GameServer.h"

namespace servertest {

inline constexpr const char* kCatalogue =
    R"({"banner_list": [{"banner_id": 1, "book_id": 1, "banner_image": "b1"}],
    "category_list": [{"category_id": 1, "category_name": "Romance", "book_list": [
        {"book_id": 1, "category_id": 1, "released_chapter": 3, "total_chapter": 5, "book_name": "Harbour",
         "book_image": "harbour", "is_new": true, "is_release": true, "new_update": false}]}]})";

class ReferenceServer {
public:
    // `configure` may change the options (the catalogue, rules) before the server starts.
    explicit ReferenceServer(const std::function<void(devserver::ServerOptions&)>& configure = {}) {
        dir = std::filesystem::temp_directory_path() /
              ("velorath-refserver-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir);
        options.dbPath = (dir / "game.db").string();
        options.catalogText = kCatalogue;
        options.durableCommits = false;
        options.threads = 4;
        options.log = [this](std::string_view line) {
            std::lock_guard<std::mutex> guard(lock);
            lines.emplace_back(line);
        };
        if (configure)
            configure(options);
        start();
    }
    ~ReferenceServer() {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    devserver::GameServer& Server() { return *server; }
    std::string Base() const { return base; }
    // Closes the port and every open connection, as a server going down does.
    void Stop() { server->Stop(); }
    // Back on the same port and database.
    void Restart() {
        server.reset();
        start();
    }
    std::vector<std::string> LogLines() {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    const std::filesystem::path& Folder() const { return dir; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    void start() {
        auto started = devserver::GameServer::Start(options);
        ASSERT_TRUE(started.server) << started.error;
        server = std::move(started.server);
        options.port = server->Port();
        base = server->BaseUrl();
    }

    std::filesystem::path dir;
    devserver::ServerOptions options;
    std::unique_ptr<devserver::GameServer> server;
    std::string base;
    std::mutex lock;
    std::vector<std::string> lines;
};

}  // namespace servertest
