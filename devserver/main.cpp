// velorath-server: the reference game server as a program. It runs until SIGINT or SIGTERM; SIGUSR1
// switches maintenance on and off.

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "devserver/GameServer.h"

namespace {

// Shown by --help and after an unknown option or a missing required one. A value in parentheses
// after a description is that option's default, written out by hand, so a changed default must be
// changed here too. The raw string ends at the first closing parenthesis followed directly by a
// double quote, so the text must not contain that pair.
constexpr const char* usage =
    R"(Usage: velorath-server --port P --db FILE [--content DIR] [--catalog FILE] [options]

Serves the game's endpoints under /Vantrel/public/index.php/v1/ and the content folder under
/vantrel2bundle/ (GET and HEAD). Runs until SIGINT or SIGTERM; SIGUSR1 switches maintenance.

  --host ADDR          address to listen on (127.0.0.1)
  --port P             port; 0 picks a free one (the first line of output names it)
  --db FILE            SQLite database, created when missing
  --content DIR        folder served under /vantrel2bundle/
  --catalog FILE       catalogue: {"banner_list": [...], "category_list": [...]} as the catalogue
                       reply, with an optional "chapter_prices": {"2": 5} and
                       "chapter_required_keys": {"4": "key"} (hidden chapters) per book
  --maintenance        start in maintenance: the version check says so, other calls get status_code 102
  --faults PLAN        fail the next requests, for tests; PLAN is a comma-separated list of
                       ACTION[:COUNT][@NAME] with ACTION one of
                         drop          close the connection without a reply
                         delay=MS      reply MS milliseconds late
                         status=CODE   reply {"status_code": CODE}
                       COUNT requests per step (1), NAME limits a step to paths ending in /NAME.
                       A request takes the first step with requests left that matches it.
                       Example: --faults drop:2@updateBookStatus,status=102,delay=1500:3
  --threads N          requests served at once; a keep-alive connection holds one (128)
  --max-body BYTES     largest request body (262144); larger ones get 413
  --fast-commits       do not wait for the disk on each commit (a machine crash may lose the last ones)
  --quiet              log only refused requests and errors
  --require-login-token  a login that names a user_id must send its token too (101 otherwise)
  --app-version V      lowest app version still supported, on every platform (1.0.0)
  --patch-version V    content patch version in the configuration (1.0.0)
  --start-hearts N     hearts of a new account (10)
  --daily-hearts N     hearts per daily reward (5)
  --daily-claims N     daily rewards per UTC day (3)
  --chapter-diamonds N diamonds for completing a chapter (0)
  --extra-diamonds N   extra diamonds for a doubled completion (0)
  --help               this text
)";

// Takes the whole text as a decimal int or fails: from_chars stops at the first character it can't
// use, so "12x" parses 12 but leaves end short of the text's end. Blanks, a leading plus sign and
// numbers too large for int fail as well. A minus sign passes, so callers check the range.
bool ParseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Reads the options, starts the server, then spends its life waiting for signals while other
// threads serve. Returns 0 after --help or a normal stop, 1 when the server can't start and 2 for
// a wrong command line.
int main(int argc, char** argv) {
    devserver::ServerOptions options;
    // Set before the options are read, so that --threads can still replace it. The usage text
    // quotes the same 128.
    options.threads = 128;
    bool portGiven = false;
    // Options apply from left to right, so a repeated one keeps its last value.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        // Parses into an int first, so out is touched only by a number from 0 up. The index moves
        // on only after success; a failure leaves it on the option, and the check after the chain
        // ends the program.
        auto number = [&](auto& out) {
            int parsed = 0;
            if (i + 1 >= argc || !ParseInt(argv[i + 1], parsed) || parsed < 0)
                return false;
            ++i;
            out = parsed;
            return true;
        };
        bool ok = true;
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--host") {
            ok = value(options.host);
        } else if (arg == "--port") {
            // The upper bound is tested here because number refuses only negatives: 65535 passes,
            // 65536 does not.
            ok = number(options.port) && options.port <= 65535;
            // Needs its own flag, since 0 is a valid port and can't stand for a missing one.
            portGiven = true;
        } else if (arg == "--db") {
            ok = value(options.dbPath);
        } else if (arg == "--content") {
            ok = value(options.contentDir);
        } else if (arg == "--catalog") {
            ok = value(options.catalogPath);
        } else if (arg == "--maintenance") {
            options.maintenance = true;
        } else if (arg == "--faults") {
            ok = value(options.faults);
        } else if (arg == "--threads") {
            ok = number(options.threads);
        } else if (arg == "--max-body") {
            int bytes = 0;
            ok = number(bytes);
            options.maxBodyBytes = static_cast<std::size_t>(bytes);
        } else if (arg == "--fast-commits") {
            options.durableCommits = false;
        } else if (arg == "--require-login-token") {
            options.rules.requireLoginToken = true;
        } else if (arg == "--quiet") {
            options.logRequests = false;
        } else if (arg == "--app-version") {
            ok = value(text);
            // One version sets the minimum for both platforms.
            options.rules.androidVersion = options.rules.iosVersion = text;
        } else if (arg == "--patch-version") {
            ok = value(options.rules.patchVersion);
        } else if (arg == "--start-hearts") {
            ok = number(options.rules.startHearts);
        } else if (arg == "--daily-hearts") {
            ok = number(options.rules.dailyRewardHearts);
        } else if (arg == "--daily-claims") {
            ok = number(options.rules.dailyRewardClaims);
        } else if (arg == "--chapter-diamonds") {
            ok = number(options.rules.chapterRewardDiamonds);
        } else if (arg == "--extra-diamonds") {
            ok = number(options.rules.extraRewardDiamonds);
        } else {
            std::cerr << "velorath-server: unknown option " << arg << "\n" << usage;
            return 2;
        }
        // Branches only record failure in ok, so a missing value and a bad one end here with the
        // same message, naming the option.
        if (!ok) {
            std::cerr << "velorath-server: " << arg << " needs a valid value\n";
            return 2;
        }
    }
    if (!portGiven || options.dbPath.empty()) {
        std::cerr << "velorath-server: --port and --db are required\n" << usage;
        return 2;
    }

    // The request threads inherit this mask, so the signals reach only the sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // Must come before Start, because a thread takes its mask from its creator when it is created.
    // A signal that arrives during startup stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // These three are read before options is moved into Start, after which its strings have no
    // dependable value. The maintenance copy then tracks the current state for SIGUSR1 to flip.
    bool maintenance = options.maintenance;
    const bool noCatalogue = options.catalogPath.empty();
    const bool noContent = options.contentDir.empty();
    auto started = devserver::GameServer::Start(std::move(options));
    if (!started.server) {
        std::cerr << "velorath-server: " << started.error << "\n";
        return 1;
    }
    // Goes to standard output, while warnings and errors go to standard error, and endl flushes
    // it, so a script that passed port 0 can read the chosen address through a pipe at once.
    std::cout << "velorath-server listening on " << started.server->BaseUrl() << std::endl;
    // Games take an empty book list for a failed call and show their network alert, which does not
    // point at the server's options; the operator hears of it here.
    if (noCatalogue)
        std::cerr << "velorath-server: no --catalog: the book list is empty, so games show their "
                     "network alert where they ask for it (the menu, a chapter launch)\n";
    if (noContent)
        std::cerr << "velorath-server: no --content: no content archive is served, so games download "
                     "no chapter\n";
    while (true) {
        int received = 0;
        // Returns an error number rather than setting errno; a failure ends the loop and stops the
        // server as SIGINT would.
        if (sigwait(&signals, &received) != 0)
            break;
        if (received != SIGUSR1)
            break;
        // Flips from the starting state: after --maintenance the first SIGUSR1 switches it off.
        // Signals of one kind don't queue, so two that arrive before sigwait runs may flip it only
        // once.
        maintenance = !maintenance;
        started.server->SetMaintenance(maintenance);
        std::cerr << "maintenance " << (maintenance ? "on" : "off") << std::endl;
    }
    started.server->Stop();
    return 0;
}
