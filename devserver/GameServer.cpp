#include "devserver/GameServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <httplib.h>

#include "devserver/Catalogue.h"
#include "devserver/Faults.h"
#include "devserver/Form.h"
#include "devserver/SqliteStorage.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view contentPrefix = "/vantrel2bundle/";
constexpr std::size_t contentChunkBytes = 64 * 1024;
constexpr std::size_t drainLimitFactor = 16;

// What the request log says about the request being served on this thread. Each connection is served
// on one thread from start to end, so the library's hooks and the handlers meet here.
struct RequestNote {
    std::chrono::steady_clock::time_point start;
    bool started = false;
    std::string label;  // endpoint name or content path; empty for a path that named nothing
    std::string user;
    std::string note;
    bool dropped = false;  // logged when it happens; the reply that follows goes nowhere
    bool handled = false;  // reached a handler, which logs it; else the error handler does
};
thread_local RequestNote currentRequest;

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

std::string AddressOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

// The process's connected sockets whose local end is `localPort`, optionally only the one whose far
// end is (remoteAddress, remotePort). The HTTP library does not hand out its sockets, and dropping a
// connection or closing all of them needs them.
std::vector<int> ConnectionsOn(int localPort, const std::string* remoteAddress = nullptr,
                               int remotePort = -1) {
    std::vector<int> found;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return found;
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || end == entry->d_name || fd == own)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (PortOf(local) != localPort)
            continue;
        if (remoteAddress && (PortOf(peer) != remotePort || AddressOf(peer) != *remoteAddress))
            continue;
        found.push_back(static_cast<int>(fd));
    }
    closedir(dir);
    return found;
}

// Splits a request target into its path, without the query; the bytes stay as the client sent them.
std::string_view PathOfTarget(std::string_view target) {
    return target.substr(0, target.find_first_of("?#"));
}

void SetJson(httplib::Response& res, int httpStatus, int statusCode, const std::string& result) {
    res.status = httpStatus;
    nlohmann::ordered_json body{{"status_code", statusCode}, {"result", result}};
    res.set_content(body.dump(), "application/json");
}

std::string ErrorText(int httpStatus) {
    switch (httpStatus) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 413:
            return "request body too large";
        case 414:
            return "request target too long";
        default:
            return "error " + std::to_string(httpStatus);
    }
}

// Media types compare without regard to case; parameters such as "; charset=UTF-8" may follow.
bool IsFormType(std::string_view contentType) {
    constexpr std::string_view form = "application/x-www-form-urlencoded";
    if (contentType.size() < form.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(contentType[i])) != form[i])
            return false;
    std::string_view rest = contentType.substr(form.size());
    return rest.empty() || rest.front() == ';' || rest.front() == ' ';
}

// The library's server, with its listening socket in reach: the library listens with a backlog of 5,
// which turns away clients that connect at the same moment.
class HttpServer : public httplib::Server {
public:
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

class GameServer::Impl {
public:
    explicit Impl(ServerOptions options) : options(std::move(options)) {}

    std::optional<std::string> open();
    void log(std::string_view line);
    void stop();

    ServerOptions options;
    std::unique_ptr<SqliteStorage> storage;
    std::unique_ptr<GameService> service;
    FaultPlan faults;
    HttpServer http;
    fs::path contentRoot;
    int port = 0;
    std::thread listener;
    std::atomic<bool> listenerDone{false};

private:
    void handlePost(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader);
    void handleGet(const httplib::Request& req, httplib::Response& res);
    void serveContent(const httplib::Request& req, httplib::Response& res);
    // True when the fault took the request over.
    bool applyFault(const Fault& fault, const httplib::Request& req, httplib::Response& res);
    void logRequest(const httplib::Request& req, const httplib::Response& res);

    std::mutex logLock;
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stopping = false;
};

void GameServer::Impl::log(std::string_view line) {
    std::lock_guard guard(logLock);
    if (options.log) {
        options.log(line);
    } else {
        std::cerr << line << '\n';
    }
}

std::optional<std::string> GameServer::Impl::open() {
    if (options.dbPath.empty())
        return "no database file given";
    if (options.threads < 1)
        return "the server needs at least one thread";
    std::string error;
    std::optional<Catalogue> catalogue;
    if (!options.catalogPath.empty())
        catalogue = Catalogue::Load(options.catalogPath, error);
    else if (!options.catalogText.empty())
        catalogue = Catalogue::Parse(options.catalogText, error);
    else
        catalogue = Catalogue();
    if (!catalogue)
        return "catalogue: " + error;
    if (!options.contentDir.empty()) {
        std::error_code ec;
        contentRoot = fs::canonical(options.contentDir, ec);
        if (ec || !fs::is_directory(contentRoot))
            return options.contentDir + ": not a folder";
    }
    if (!faults.Add(options.faults, error))
        return "faults: " + error;
    auto durability =
        options.durableCommits ? SqliteStorage::Durability::Full : SqliteStorage::Durability::Normal;
    storage = SqliteStorage::Open(options.dbPath, durability, error);
    if (!storage)
        return error;
    if (!options.clock)
        options.clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    service = std::make_unique<GameService>(*storage, std::move(*catalogue), options.rules, options.clock);
    service->SetMaintenance(options.maintenance);

    // A client that goes away in the middle of a reply must not end the process.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);

    int threads = options.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_payload_max_length(options.maxBodyBytes);
    http.set_keep_alive_max_count(1000);
    // A reply goes out as headers and then the body; waiting to merge them would cost a round trip.
    http.set_tcp_nodelay(true);
    // Address reuse lets a restart take the port of a stopped server at once; port sharing (the
    // library's default) would let a second server answer on a port this one holds.
    http.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        currentRequest = RequestNote{};
        currentRequest.start = std::chrono::steady_clock::now();
        currentRequest.started = true;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Each request is logged before its reply goes out, so that whoever got the reply finds the line.
    http.Post(".*", httplib::Server::HandlerWithContentReader([this](const httplib::Request& req,
                                                                     httplib::Response& res,
                                                                     const httplib::ContentReader& reader) {
                  currentRequest.handled = true;
                  handlePost(req, res, reader);
                  logRequest(req, res);
              }));
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        currentRequest.handled = true;
        handleGet(req, res);
        logRequest(req, res);
    });
    // Errors the library answers itself (a body over the limit, a broken request line) still get the
    // error object the game's transport understands.
    http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty() && !res.content_provider_)
            SetJson(res, res.status, res.status, ErrorText(res.status));
        if (!currentRequest.handled)
            logRequest(req, res);
    });
    http.set_logger(
        [](const httplib::Request&, const httplib::Response&) { currentRequest = RequestNote{}; });

    if (options.port == 0) {
        port = http.bind_to_any_port(options.host);
        if (port < 0)
            return "cannot listen on " + options.host;
    } else {
        if (!http.bind_to_port(options.host, options.port))
            return "cannot listen on " + options.host + ":" + std::to_string(options.port);
        port = options.port;
    }
    http.WidenBacklog();
    listener = std::thread([this] {
        http.listen_after_bind();
        listenerDone = true;
    });
    return std::nullopt;
}

void GameServer::Impl::handlePost(const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
    // The body is read first and whole, so that the connection stays in step: what lies beyond the
    // bound is read and dropped, up to a hard limit after which the connection is given up.
    std::string body;
    bool tooLarge = false;
    std::size_t dropped = 0;
    bool read = reader([&](const char* data, std::size_t length) {
        if (!tooLarge && body.size() + length <= options.maxBodyBytes) {
            body.append(data, length);
            return true;
        }
        tooLarge = true;
        body.clear();
        dropped += length;
        return dropped <= drainLimitFactor * options.maxBodyBytes;
    });
    // The library refuses a declared length over the limit itself, before anything is read.
    tooLarge = tooLarge || res.status == 413;
    std::string_view path = PathOfTarget(req.target);
    auto endpoint = EndpointOfPath(path);
    currentRequest.label = endpoint ? std::string(EndpointName(*endpoint)) : "";
    if (!read || tooLarge) {
        SetJson(res, tooLarge ? 413 : 400, tooLarge ? 413 : 400,
                tooLarge ? "request body too large" : "unreadable body");
        res.set_header("Connection", "close");
        currentRequest.note =
            tooLarge ? "body over " + std::to_string(options.maxBodyBytes) + " bytes" : "unreadable body";
        return;
    }
    if (applyFault(faults.Take(path), req, res))
        return;
    if (!endpoint) {
        SetJson(res, 404, 404, "unknown endpoint");
        return;
    }
    if (req.has_header("Content-Type") && !IsFormType(req.get_header_value("Content-Type"))) {
        SetJson(res, 400, 400, "bad request: the body must be application/x-www-form-urlencoded");
        currentRequest.note = "not a form body";
        return;
    }
    ServiceReply reply = service->Handle(*endpoint, body);
    res.status = reply.httpStatus;
    res.set_content(reply.body, reply.contentType);
    currentRequest.user = std::move(reply.user);
    currentRequest.note = std::move(reply.note);
}

void GameServer::Impl::handleGet(const httplib::Request& req, httplib::Response& res) {
    std::string_view path = PathOfTarget(req.target);
    auto endpoint = EndpointOfPath(path);
    bool content = path.starts_with(contentPrefix) && !contentRoot.empty();
    currentRequest.label = endpoint ? std::string(EndpointName(*endpoint)) : content ? "content" : "";
    if (applyFault(faults.Take(path), req, res))
        return;
    if (content) {
        serveContent(req, res);
    } else if (endpoint) {
        SetJson(res, 405, 405, "endpoints take POST");
        res.set_header("Allow", "POST");
    } else {
        SetJson(res, 404, 404, "not found");
    }
}

void GameServer::Impl::serveContent(const httplib::Request& req, httplib::Response& res) {
    std::string_view raw = PathOfTarget(req.target).substr(contentPrefix.size());
    auto refuse = [&](const char* why) {
        SetJson(res, 400, 400, "bad content path");
        currentRequest.note = why;
    };
    // Names are plain relative paths: no encoded separators, no empty, "." or ".." segments, so that
    // nothing outside the content folder can be named.
    for (std::string_view encoded : {"%2f", "%2F", "%5c", "%5C", "%00"})
        if (raw.find(encoded) != std::string_view::npos)
            return refuse("an encoded separator");
    auto name = PercentDecode(raw, false);
    if (!name || name->empty() || name->find('\\') != std::string::npos ||
        name->find('\0') != std::string::npos)
        return refuse("a malformed name");
    for (std::string_view rest = *name;;) {
        auto slash = rest.find('/');
        auto segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..")
            return refuse("an empty, . or .. segment");
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // A link inside the folder may still point out of it: the resolved path has to stay inside.
    std::error_code ec;
    fs::path file = fs::weakly_canonical(contentRoot / *name, ec);
    auto [rootEnd, fileAt] = std::mismatch(contentRoot.begin(), contentRoot.end(), file.begin(), file.end());
    bool inside = !ec && rootEnd == contentRoot.end() && fileAt != file.end();
    std::uintmax_t size = 0;
    if (inside && fs::is_regular_file(file, ec))
        size = fs::file_size(file, ec);
    auto stream = std::make_shared<std::ifstream>();
    if (inside && !ec && fs::is_regular_file(file, ec))
        stream->open(file, std::ios::binary);
    if (!stream->is_open()) {
        SetJson(res, 404, 404, "not found");
        return;
    }
    currentRequest.label = *name;
    res.status = 200;
    if (size == 0) {
        // The library gives a provider of no bytes no length; an empty body gets "Content-Length: 0".
        res.set_content("", "application/octet-stream");
        return;
    }
    res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                             [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 char buffer[contentChunkBytes];
                                 std::size_t want = std::min(length, contentChunkBytes);
                                 stream->seekg(static_cast<std::streamoff>(offset));
                                 stream->read(buffer, static_cast<std::streamsize>(want));
                                 auto got = static_cast<std::size_t>(stream->gcount());
                                 return got > 0 && sink.write(buffer, got);
                             });
}

bool GameServer::Impl::applyFault(const Fault& fault, const httplib::Request& req, httplib::Response& res) {
    switch (fault.kind) {
        case Fault::Kind::None:
            return false;
        case Fault::Kind::Delay: {
            std::unique_lock guard(stopLock);
            stopSignal.wait_for(guard, std::chrono::milliseconds(fault.value), [this] { return stopping; });
            currentRequest.note = "delayed " + std::to_string(fault.value) + " ms by the fault plan";
            return false;
        }
        case Fault::Kind::Status:
            SetJson(res, 200, fault.value, "fault plan");
            currentRequest.note = "status_code " + std::to_string(fault.value) + " from the fault plan";
            return true;
        case Fault::Kind::Drop:
            for (int fd : ConnectionsOn(req.local_port, &req.remote_addr, req.remote_port))
                shutdown(fd, SHUT_RDWR);
            // Should the connection not be found, a reply that breaks off after its headers is the
            // nearest thing to no reply.
            res.set_chunked_content_provider("application/json",
                                             [](std::size_t, httplib::DataSink&) { return false; });
            currentRequest.dropped = true;
            log(req.method + " " + (currentRequest.label.empty() ? "(unknown path)" : currentRequest.label) +
                " dropped by the fault plan");
            return true;
    }
    return false;
}

void GameServer::Impl::logRequest(const httplib::Request& req, const httplib::Response& res) {
    const RequestNote& note = currentRequest;
    bool refused = res.status >= 400 || !note.note.empty();
    if (note.dropped || (!refused && !options.logRequests))
        return;
    std::string line = req.method + " " + (note.label.empty() ? std::string("(unknown path)") : note.label) +
                       " " + std::to_string(res.status);
    if (!note.user.empty())
        line += " user " + note.user;
    if (note.started) {
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                            note.start)
                          .count();
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, " %.1f ms", static_cast<double>(micros) / 1000.0);
        line += elapsed;
    }
    if (!note.note.empty())
        line += ": " + note.note;
    log(line);
}

void GameServer::Impl::stop() {
    {
        std::lock_guard guard(stopLock);
        if (stopping)
            return;
        stopping = true;
    }
    stopSignal.notify_all();
    if (!listener.joinable())
        return;
    // The listening thread may not have entered its loop yet; stopping before that would be lost.
    while (!http.is_running() && !listenerDone)
        std::this_thread::yield();
    auto closeConnections = [this] {
        for (int fd : ConnectionsOn(port))
            shutdown(fd, SHUT_RDWR);
    };
    closeConnections();
    http.stop();
    closeConnections();
    listener.join();
}

GameServer::GameServer(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

GameServer::~GameServer() {
    Stop();
}

GameServer::Started GameServer::Start(ServerOptions options) {
    auto impl = std::make_unique<Impl>(std::move(options));
    if (auto error = impl->open()) {
        impl->stop();
        return {nullptr, *error};
    }
    return {std::unique_ptr<GameServer>(new GameServer(std::move(impl))), ""};
}

int GameServer::Port() const {
    return impl->port;
}

std::string GameServer::BaseUrl() const {
    const std::string& host = impl->options.host;
    bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(impl->port) + "/";
}

std::string GameServer::ContentUrl() const {
    return BaseUrl() + std::string(contentPrefix.substr(1));
}

void GameServer::SetMaintenance(bool on) {
    impl->service->SetMaintenance(on);
}

bool GameServer::AddFaults(std::string_view spec, std::string& error) {
    return impl->faults.Add(spec, error);
}

int GameServer::PendingFaults() const {
    return impl->faults.Pending();
}

void GameServer::Stop() {
    impl->stop();
}

}  // namespace devserver
