// velorath-server-load: many clients saving against the reference server at once, for a set time.
// Each client has an account of its own and saves one chapter record and one new story key per
// request, as the game does on every choice; at the end every account is read back and each save
// the server acknowledged is looked for. Prints the throughput and the latency percentiles.
//
//     velorath-server-load [--clients 100] [--seconds 30] [--url http://HOST:PORT/] [--fast-commits]
//
// Without --url it starts the server in its own process on a loopback port, with a fresh database.

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devserver/GameServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Runs one thread per client, each of which logs in and then posts saves one after another until a
// shared deadline. A thread writes only to its own ClientResult, so no lock is needed, and main
// reads the results after the joins. CountLost then fetches each logged-in account again and
// compares what it holds with the saves that were acknowledged. The server is either one started
// in this process or the one given by --url.
constexpr int chaptersPerClient = 5;

// Builds a form body by percent-encoding the values byte by byte. Names are written as they are,
// so callers must pass names that need no escaping. A brace, 0x7B, becomes %7B: the high four bits
// give hex[7] and the low four give hex[11].
std::string Encode(const std::vector<std::pair<std::string, std::string>>& fields) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        out += name + '=';
        // Unsigned matters here: a negative char from a UTF-8 byte would be invalid for isalnum
        // and would index before the start of hex.
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    return out;
}

struct ClientResult {
    // One entry per save attempt, failed ones included.
    std::vector<double> latenciesMs;
    int failed = 0;
    std::string userId;
    std::string token;
    std::vector<int> acknowledgedKeys;      // save numbers whose key the server accepted
    std::map<int, int> lastIndexByChapter;  // chapter -> chapter_index of its last accepted save
    bool loggedIn = false;
    std::string loginError;
};

const std::string prefix = "/Vantrel/public/index.php/v1/";

// The next save goes out only after the last one was answered or failed, so throughput falls as
// latency rises. The deadline is checked between saves, so a request already sent may finish after
// it.
void RunClient(const std::string& host, int port, Clock::time_point deadline, ClientResult& result) {
    httplib::Client client(host, port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // as the game's HTTP client does
    // The login sends an empty user_id, and the reply supplies the id and token that the saves
    // below carry.
    auto login = client.Post(prefix + "acc/getAccount",
                             Encode({{"user_id", ""},
                                     {"facebook_id", ""},
                                     {"app_version", "1.0.0"},
                                     {"platform_type", "a"},
                                     {"language_code", "en"}}),
                             "application/x-www-form-urlencoded");
    if (!login || login->status != 200) {
        result.loginError =
            login ? "status " + std::to_string(login->status) : httplib::to_string(login.error());
        return;
    }
    // With exceptions turned off, a malformed body gives a discarded value, which the object test
    // below rejects.
    json account = json::parse(login->body, nullptr, false);
    if (!account.is_object())
        return;
    result.userId = account["user_id"];
    result.token = account["token"];
    result.loggedIn = true;
    // The save number n serves as key suffix, key value and chapter_index, so CountLost can work
    // out what to expect from n alone. A failed save still uses up its number, so no number is
    // sent twice.
    for (int n = 1; Clock::now() < deadline; ++n) {
        // Cycles through chapters 1 to 5: n = 1 goes to chapter 2, n = 4 to chapter 5 and n = 5 to
        // chapter 1.
        int chapter = n % chaptersPerClient + 1;
        json keys = json::array(
            {{{"dependency_key", "save_" + std::to_string(n)}, {"dependency_value", std::to_string(n)}}});
        std::string body = Encode({{"user_id", result.userId},
                                   {"token", result.token},
                                   {"app_version", "1.0.0"},
                                   {"platform_type", "a"},
                                   {"language_code", "en"},
                                   {"book_id", "1"},
                                   {"chapter_id", std::to_string(chapter)},
                                   {"chapter_index", std::to_string(n)},
                                   {"game_name", "velorath"},
                                   {"dependency_data", keys.dump()}});
        // The body is built before the clock starts and the reply is parsed after it is read, so
        // the latency covers the request alone.
        auto start = Clock::now();
        auto reply = client.Post(prefix + "book/updateBookStatus", body, "application/x-www-form-urlencoded");
        result.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        json decoded = reply ? json::parse(reply->body, nullptr, false) : json();
        // The order matters: the object test must come before value(), which throws on any other
        // JSON type. Success needs 200 both as the HTTP status and as the result_code in the body.
        if (!reply || reply->status != 200 || !decoded.is_object() ||
            decoded.value("result_code", 0) != 200) {
            ++result.failed;
            continue;
        }
        result.acknowledgedKeys.push_back(n);
        // n only grows, so overwriting leaves the latest accepted save of the chapter.
        result.lastIndexByChapter[chapter] = n;
    }
}

// Saves the server acknowledged that its account does not hold.
int CountLost(const std::string& host, int port, const ClientResult& result) {
    httplib::Client client(host, port);
    // The reply holds the whole account, which grows with the saves made, so reading may take up
    // to 60 seconds.
    client.set_read_timeout(60);
    auto reply = client.Post(prefix + "acc/getAccount",
                             Encode({{"user_id", result.userId},
                                     {"facebook_id", ""},
                                     {"app_version", "1.0.0"},
                                     {"platform_type", "a"},
                                     {"language_code", "en"}}),
                             "application/x-www-form-urlencoded");
    json account = reply ? json::parse(reply->body, nullptr, false) : json();
    // An account that can't be read back counts all its acknowledged saves as lost.
    if (!account.is_object())
        return static_cast<int>(result.acknowledgedKeys.size());
    std::map<std::string, std::string> keys;
    for (const json& key : account["bookDependencyData"])
        keys[key["dependency_key"]] = key["dependency_value"];
    int lost = 0;
    for (int n : result.acknowledgedKeys) {
        auto it = keys.find("save_" + std::to_string(n));
        if (it == keys.end() || it->second != std::to_string(n))
            ++lost;
    }
    // Saves to one chapter share a record, so only the last accepted number can be checked: saves
    // 5, 10 and 15 all go to chapter 1, which should then hold 15. The chapter_id must come back
    // as a JSON number, since a string would throw when converted to the map's int key.
    for (const json& record : account["bookStatusData"]) {
        auto it = result.lastIndexByChapter.find(record["chapter_id"]);
        if (it != result.lastIndexByChapter.end() && record["chapter_index"] != it->second)
            ++lost;
    }
    return lost;
}

// Takes the nearest sample without interpolating, and needs its input in ascending order. With 101
// samples and p = 0.90, 90 + 0.5 is cut to index 90. An empty list gives 0.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// Accepts only a positive decimal number that fills the whole text, so "12x", "0", "-3", an empty
// string and an overflowing value all fail. out may have been changed even when the result is
// false.
bool ParseInt(const char* text, int& out) {
    std::string_view view(text);
    auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), out);
    return ec == std::errc() && end == view.data() + view.size() && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 100;
    int seconds = 30;
    std::string url;
    bool durable = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool ok = true;
        // An option that lacks its value fails the i + 1 test, falls through to the last branch
        // and prints the usage.
        if (arg == "--clients" && i + 1 < argc)
            ok = ParseInt(argv[++i], clients);
        else if (arg == "--seconds" && i + 1 < argc)
            ok = ParseInt(argv[++i], seconds);
        else if (arg == "--url" && i + 1 < argc)
            url = argv[++i];
        else if (arg == "--fast-commits")
            durable = false;
        else
            ok = false;
        if (!ok) {
            std::cerr << "usage: velorath-server-load [--clients N] [--seconds S] [--url http://HOST:PORT/] "
                         "[--fast-commits]\n";
            return 2;
        }
    }

    std::string host = "127.0.0.1";
    int port = 0;
    std::unique_ptr<devserver::GameServer> server;
    std::filesystem::path scratch;
    if (url.empty()) {
        // mkdtemp replaces the six X characters in place, so it needs this writable string rather
        // than a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "velorath-load-XXXXXX").string();
        scratch = mkdtemp(pattern.data());
        devserver::ServerOptions options;
        options.dbPath = (scratch / "game.db").string();
        // Each client keeps its connection open for the whole run, so the thread count grows with
        // the clients.
        options.threads = clients + 8;
        options.durableCommits = durable;
        options.logRequests = false;
        auto started = devserver::GameServer::Start(options);
        if (!started.server) {
            std::cerr << "velorath-server-load: " << started.error << "\n";
            return 1;
        }
        server = std::move(started.server);
        // No port was chosen in the options, so the one in use is asked of the running server.
        port = server->Port();
    } else {
        httplib::Client parsed(url);  // only to check the address; requests use host and port below
        auto colon = url.rfind(':');
        auto scheme = url.find("://");
        if (scheme == std::string::npos || colon == std::string::npos || colon < scheme + 3 ||
            !ParseInt(url.substr(colon + 1, url.find('/', colon) - colon - 1).c_str(), port)) {
            std::cerr << "velorath-server-load: --url must be http://HOST:PORT/\n";
            return 2;
        }
        host = url.substr(scheme + 3, colon - scheme - 3);
    }

    // Sized once before any thread starts, because each thread holds a pointer to its element.
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    auto start = Clock::now();
    auto deadline = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&, r = &result] { RunClient(host, port, deadline, *r); });
    for (auto& thread : threads)
        thread.join();
    // Taken before the accounts are read back, so that checking doesn't lower the reported
    // throughput. Logins are included.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> latencies;
    long acknowledged = 0, failed = 0, lost = 0, loginFailures = 0;
    for (const auto& result : results) {
        latencies.insert(latencies.end(), result.latenciesMs.begin(), result.latenciesMs.end());
        acknowledged += static_cast<long>(result.acknowledgedKeys.size());
        failed += result.failed;
        if (!result.loggedIn) {
            ++loginFailures;
            std::fprintf(stderr, "a login failed: %s\n", result.loginError.c_str());
        } else
            lost += CountLost(host, port, result);
    }
    // Percentile and the maximum, read from back(), both rely on this order.
    std::sort(latencies.begin(), latencies.end());
    std::printf("clients %d, %.1f s, %s commits\n", clients, elapsed, durable ? "durable" : "fast");
    std::printf("saves %zu (%.0f per second), acknowledged %ld, failed %ld, logins failed %ld\n",
                latencies.size(), static_cast<double>(latencies.size()) / elapsed, acknowledged, failed,
                loginFailures);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", Percentile(latencies, 0.50),
                Percentile(latencies, 0.90), Percentile(latencies, 0.99),
                latencies.empty() ? 0.0 : latencies.back());
    std::printf("lost saves: %ld\n", lost);

    // The server is stopped before the directory with its database is removed.
    if (server)
        server->Stop();
    if (!scratch.empty()) {
        // With an error code, remove_all reports failure without throwing, so a failed cleanup
        // leaves the exit status alone.
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return lost == 0 && failed == 0 && loginFailures == 0 ? 0 : 1;
}
