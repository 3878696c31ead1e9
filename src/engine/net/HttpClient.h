#pragma once
// The game's HTTP client: GET, HEAD and POST of URL-encoded form fields, for the game-server transport
// and the content downloads. Requests run inside libcurl's multi interface on the main thread and are
// polled at most once per engine frame, by whoever waits on them; nothing blocks the frame and no
// callback runs behind the caller's back. It never logs URLs or bodies (callers redact before logging),
// adds no headers beyond what HTTP needs, keeps no cookies, and does not retry.
//
// Usage, inside a task:
//     auto request = HttpClient::Current().Post(url, {{"user_id", id}, {"token", token}});
//     co_await request;                       // a request is a Waitable
//     const HttpResponse& r = request->Response();
//     if (r.Failed()) ... r.error ...         // network-level failure: no reply at all
//     else ... r.status, r.body ...           // any reply, 404 and 500 included
// or, following a download for a loading bar:
//     while (!request->Done()) { bar = request->Progress(); co_await NextFrame(); }
//
// Two guards apply to every request: one that moves no byte for `stallSeconds` (on the engine's
// unscaled clock) fails as `HttpFailure::Stalled`, and a reply body over `maxBodyBytes` fails as
// `HttpFailure::TooLarge`. A request waiting for one of the few connections per server is not stalled.
// Dropping the last reference to a request cancels it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/UrlEncoding.h"

namespace engine {

class Settings;

struct HttpOptions {
    double stallSeconds = 60;
    std::size_t maxBodyBytes = std::size_t{64} << 20;

    // "HTTP_STALL_SECONDS" and "HTTP_MAX_BODY_BYTES"; a missing, zero or negative value keeps the default.
    static HttpOptions FromSettings(const Settings& settings);
};

enum class HttpMethod : std::uint8_t { Get, Head, Post };

namespace net_detail {
struct Multi;
}

class HttpRequest final : public Waitable {
public:
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Each of these first lets the client advance its transfers, once per frame.
    bool Done();
    bool KeepWaiting() override { return !Done(); }
    // 0 to 1 from the bytes received over the announced length; 0 while the length is unknown, below 1
    // until the request is done, 1 once it is (failed or not).
    float Progress();
    std::uint64_t BytesReceived();
    // The announced body length (Content-Length), or -1 while unknown.
    std::int64_t BytesTotal();

    // Complete once Done(); before that it holds what has arrived so far.
    const HttpResponse& Response() const { return response; }
    HttpMethod Method() const { return method; }

    // Ends the request now as `HttpFailure::Cancelled`; nothing when it already ended.
    void Cancel();

    // Made by HttpClient only; the tag keeps it so while make_shared still works.
    struct Private {};
    HttpRequest(Private, std::shared_ptr<net_detail::Multi> multi, HttpMethod method);

private:
    friend class HttpClient;
    friend struct net_detail::Multi;

    void finish(HttpFailure failure, std::string error);
    void release();

    std::shared_ptr<net_detail::Multi> multi;
    HttpMethod method;
    void* easy = nullptr;  // the curl easy handle while the transfer runs
    void* headerList = nullptr;
    bool done = false;
    HttpResponse response;
    std::uint64_t headerBytes = 0;
    std::uint64_t uploaded = 0;
    std::int64_t total = -1;
    std::uint64_t lastMoved = 0;  // header, body and upload bytes at the last stall check
    double lastMoveTime = 0;
    std::size_t maxBodyBytes = 0;
    bool overBound = false;
    bool started = false;  // curl took it up: it resolves, connects or transfers
    bool arrived = false;  // the whole reply is in, and is shown a part per WaitForAll
    std::uint64_t shown = 0;
    char errorBuffer[256] = {};
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client, made with the options of Settings::Current(). Each new engine gets a
    // fresh one; requests made on the old one still run to their end.
    static HttpClient& Current();

    std::shared_ptr<HttpRequest> Get(const std::string& url);
    std::shared_ptr<HttpRequest> Head(const std::string& url);
    // The body is EncodeForm(fields), sent as "application/x-www-form-urlencoded".
    std::shared_ptr<HttpRequest> Post(const std::string& url, const FormFields& fields);

    const HttpOptions& Options() const;
    void SetOptions(HttpOptions options);

    // Advances every transfer and applies the stall guard; requests call it themselves, at most once per
    // engine frame. Outside any engine every call polls.
    void Poll();
    // Sleeps until a transfer has something to do or the timeout passes, for loops that have no frame
    // pacing of their own (the headless runner, tests). Returns at once when nothing is running.
    void WaitForActivity(int timeoutMs);
    // Advances the transfers until none is running or `timeoutMs` of wall time has passed, without a
    // frame in between. Returns whether every transfer ended.
    bool WaitForAll(int timeoutMs);
    // Whether requests advance the transfers themselves during a frame (the default). A loop that must
    // not depend on the machine's or the server's speed (a screenshot run) turns it off and calls
    // WaitForAll between frames: every reply then arrives in the frame after its request, never in the
    // same one by the luck of a fast peer.
    void SetFramePolling(bool on);
    // With frame polling off: each WaitForAll lets a reply show at most this many more bytes of its
    // body, so that a download takes frames in proportion to its size, the same on every machine, and
    // a progress bar moves as it would over a network. 0 (the default) shows a reply whole at once.
    void SetBytesPerWait(std::size_t bytes);
    // Requests that have not ended, those whose reply is still being shown included.
    std::size_t Running() const;

private:
    std::shared_ptr<HttpRequest> start(HttpMethod method, const std::string& url, std::string body);

    std::shared_ptr<net_detail::Multi> multi;
};

}  // namespace engine
