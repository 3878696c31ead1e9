/*
 * Runs HTTP transfers on one curl multi handle without a thread of its own: data moves only while
 * something polls. A request starts by getting an easy handle whose callbacks write straight into
 * it, and joins the running list. Asking a request whether it is done polls the shared handle, at
 * most once per engine frame, and Poll and WaitForAll drive it directly. Completion, stall and
 * cancellation all end in finish, which frees the curl handles, records the outcome and takes the
 * request off the lists. With a pace set, a larger reply then waits in a second list, where each
 * WaitForAll shows more of it.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Settings.h"

namespace engine {

namespace {

// Headers are small; a peer that sends more than this is not speaking HTTP to us in good faith.
constexpr std::uint64_t maxHeaderBytes = 1 << 20;
// As browsers do; more requests to one server wait inside curl for a connection.
constexpr long maxConnectionsPerHost = 6;

// ASCII only and independent of the locale, which is enough for header names.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Curl hands over each header line with its line ending, so CR and LF are stripped at the back
    // as well.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

void initialiseCurl() {
    // The static makes the global set-up run once per process, at the first Multi, before any
    // other curl call here.
    static const bool initialised = (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    (void)initialised;
}

}  // namespace

std::string_view HttpFailureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None:
            return "none";
        case HttpFailure::Network:
            return "network";
        case HttpFailure::Stalled:
            return "stalled";
        case HttpFailure::TooLarge:
            return "too large";
        case HttpFailure::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

// With repeated headers the first one wins. The view points into the stored entry, so it is good
// only until the headers change, as they do when a redirect's next response clears them.
std::optional<std::string_view> HttpHeaders::Find(std::string_view name) const {
    for (const auto& [key, value] : entries)
        if (equalsIgnoringCase(key, name))
            return std::string_view(value);
    return std::nullopt;
}

HttpOptions HttpOptions::FromSettings(const Settings& settings) {
    HttpOptions options;
    // Zero stands for "not set": it fails the test below and leaves the default of HttpOptions, as
    // do negative, infinite and NaN values.
    const double stall = settings.GetFloat("HTTP_STALL_SECONDS", 0.0f);
    if (std::isfinite(stall) && stall > 0)
        options.stallSeconds = stall;
    const int maxBody = settings.GetInt("HTTP_MAX_BODY_BYTES", 0);
    if (maxBody > 0)
        options.maxBodyBytes = static_cast<std::size_t>(maxBody);
    return options;
}

namespace net_detail {

// The curl multi handle and the requests running on it. Requests share it with the client, so a
// request outlives a client that was replaced (a new engine) and still runs to its end.
struct Multi {
    CURLM* handle = nullptr;
    HttpOptions options;
    // Plain pointers that own nothing. A request leaves both this list and `showing` in finish or
    // in its destructor, so neither holds a destroyed one.
    std::vector<HttpRequest*> running;
    const Engine* polledEngine = nullptr;
    std::int64_t polledFrame = -1;
    bool framePolling = true;
    // Zero turns pacing off, and a reply is then done as soon as it has arrived.
    std::size_t bytesPerWait = 0;
    // Replies that are in but not yet shown whole.
    std::vector<HttpRequest*> showing;

    explicit Multi(HttpOptions o) : options(o) {
        initialiseCurl();
        handle = curl_multi_init();
        if (handle)
            curl_multi_setopt(handle, CURLMOPT_MAX_HOST_CONNECTIONS, maxConnectionsPerHost);
    }
    ~Multi() {
        if (handle)
            curl_multi_cleanup(handle);
    }

    // Engine time and the steady clock start from different points, so the result can jump
    // backwards when an engine comes or goes; checkStall allows for that.
    static double now() {
        if (const Engine* engine = Engine::Current())
            return engine->unscaledTime();
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // Many requests may ask Done() in one frame, and only the first call does the work. The engine
    // is compared along with the frame number, since a new engine may reach the same number. With
    // no engine each call polls.
    void pollOncePerFrame() {
        if (!framePolling)
            return;
        if (const Engine* engine = Engine::Current()) {
            if (engine == polledEngine && engine->frameCount() == polledFrame)
                return;
            polledEngine = engine;
            polledFrame = engine->frameCount();
        }
        poll();
    }

    // Does not block. Finished transfers are completed before the stall check, so a request that
    // ended in this very poll can no longer be reported as stalled.
    void poll() {
        if (running.empty())
            return;
        int stillRunning = 0;
        curl_multi_perform(handle, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(handle, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // The message dies with the easy handle, so copy what it says first.
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            HttpRequest* request = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
            if (request)
                complete(*request, result);
        }
        // Backwards, as a stalled request takes itself out of the list.
        const double t = now();
        for (std::size_t i = running.size(); i-- > 0;)
            checkStall(*running[i], t);
    }

    void complete(HttpRequest& request, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(request.easy), CURLINFO_RESPONSE_CODE, &status);
        request.response.status = static_cast<int>(status);
        // CURLE_OK means that a reply came through, whatever its status: a 404 ends with
        // HttpFailure::None and status 404, and its body is kept.
        if (result == CURLE_OK) {
            request.finish(HttpFailure::None, {});
        } else if (request.overBound || result == CURLE_FILESIZE_EXCEEDED) {
            request.finish(HttpFailure::TooLarge,
                           "Reply larger than " + std::to_string(request.maxBodyBytes) + " bytes");
        } else {
            // The buffer holds curl's detailed message when there is one; otherwise the general
            // text for the code is used. It is copied before finish frees the handle that writes
            // to the buffer.
            std::string error = request.errorBuffer[0] ? request.errorBuffer : curl_easy_strerror(result);
            request.finish(HttpFailure::Network, std::move(error));
        }
    }

    void checkStall(HttpRequest& request, double t) {
        // Curl reports progress from the moment a transfer starts connecting; until then it waits in
        // curl's queue for a connection, and that wait is no stall.
        if (!request.started) {
            request.lastMoveTime = t;
            return;
        }
        // Headers, body and upload all count as movement, so a long upload with no reply yet is
        // not a stall.
        const std::uint64_t moved = request.headerBytes + request.response.body.size() + request.uploaded;
        // A clock that ran backwards restarts the wait. With a limit of 30 seconds and the last
        // movement at 12, the request fails at the first poll from 42 on.
        if (moved != request.lastMoved || t < request.lastMoveTime) {
            request.lastMoved = moved;
            request.lastMoveTime = t;
            return;
        }
        if (t - request.lastMoveTime >= options.stallSeconds) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", options.stallSeconds);
            request.finish(HttpFailure::Stalled,
                           std::string("Request stalled: no data for ") + seconds + " seconds");
        }
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& request = *static_cast<HttpRequest*>(self);
        const std::size_t n = size * count;
        std::string& body = request.response.body;
        // Written as a subtraction so that the sum cannot overflow; the body never exceeds the
        // bound, so it cannot wrap either. With a bound of 1000 and 900 bytes held, 100 more are
        // taken and 101 are refused.
        if (n > request.maxBodyBytes - body.size()) {
            request.overBound = true;
            return 0;  // curl ends the transfer with a write error
        }
        // One allocation for the whole body when the length is known, capped by the bound so that
        // a huge claimed length reserves no more than that.
        if (body.empty() && request.total > 0)
            body.reserve(std::min(static_cast<std::size_t>(request.total), request.maxBodyBytes));
        body.append(data, n);
        return n;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& request = *static_cast<HttpRequest*>(self);
        const std::size_t n = size * count;
        // Not reset when a new response starts, so the limit covers the headers of a whole
        // redirect chain.
        request.headerBytes += n;
        if (request.headerBytes > maxHeaderBytes) {
            request.overBound = true;
            return 0;
        }
        const std::string_view line(data, n);
        // A status line starts a new response (after a redirect or an interim reply); keep the last.
        if (line.starts_with("HTTP/")) {
            request.response.headers.Clear();
            return n;
        }
        // Split at the first colon only, so "Date: 10:30" gives "Date" and "10:30". The blank line
        // that ends the headers has no colon and is skipped.
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0)
            request.response.headers.Add(std::string(trim(line.substr(0, colon))),
                                         std::string(trim(line.substr(colon + 1))));
        return n;
    }

    static int onProgress(void* self, curl_off_t downTotal, curl_off_t, curl_off_t, curl_off_t up) {
        auto& request = *static_cast<HttpRequest*>(self);
        // Marks the end of the wait in curl's queue; checkStall does not count time before this.
        request.started = true;
        // Curl passes 0 while a figure is unknown, which must not overwrite one already learned.
        if (downTotal > 0)
            request.total = downTotal;
        if (up > 0)
            request.uploaded = static_cast<std::uint64_t>(up);
        return 0;
    }
};

}  // namespace net_detail

HttpRequest::HttpRequest(Private, std::shared_ptr<net_detail::Multi> m, HttpMethod method)
    : multi(std::move(m)), method(method) {}

// Curl and the lists hold plain pointers to this object, so a request dropped midway must be
// detached from them here. This also aborts its transfer.
HttpRequest::~HttpRequest() {
    if (!done) {
        release();
        std::erase(multi->running, this);
        std::erase(multi->showing, this);
    }
}

bool HttpRequest::Done() {
    if (!done)
        multi->pollOncePerFrame();
    return done;
}

float HttpRequest::Progress() {
    if (Done())
        return 1.0f;
    if (total <= 0)
        return 0.0f;
    const double ratio = static_cast<double>(BytesReceived()) / static_cast<double>(total);
    // Capped at the largest float below 1, so that 1 is returned only for a request that is done.
    return std::min(static_cast<float>(ratio), std::nextafter(1.0f, 0.0f));
}

std::uint64_t HttpRequest::BytesReceived() {
    Done();
    // While a paced reply is being shown, the body is already whole but just the part shown so far
    // is reported.
    return arrived && !done ? std::min<std::uint64_t>(shown, response.body.size()) : response.body.size();
}

std::int64_t HttpRequest::BytesTotal() {
    Done();
    return total;
}

void HttpRequest::Cancel() {
    if (!done)
        finish(HttpFailure::Cancelled, "Request cancelled");
}

// Called once when a transfer ends, and again only if a paced reply is cancelled while being
// shown; release then finds nothing left to free, and the body is cleared like that of other
// failures.
void HttpRequest::finish(HttpFailure failure, std::string error) {
    release();
    response.failure = failure;
    response.error = std::move(error);
    if (failure != HttpFailure::None)
        response.body.clear();  // a partial body is no reply; callers must not act on it
    std::erase(multi->running, this);
    std::erase(multi->showing, this);
    // `done` stays false on this path: the transfer is over, but WaitForAll has yet to show the
    // reply and sets `done` itself.
    if (failure == HttpFailure::None && !arrived && multi->bytesPerWait > 0 &&
        response.body.size() > multi->bytesPerWait) {
        arrived = true;
        multi->showing.push_back(this);
        return;
    }
    done = true;
}

// May be called again, as freed pointers are nulled. The easy handle must leave the multi handle
// before its cleanup, and the header list must outlive the easy handle that uses it.
void HttpRequest::release() {
    if (easy) {
        curl_multi_remove_handle(multi->handle, static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
        easy = nullptr;
    }
    if (headerList) {
        curl_slist_free_all(static_cast<curl_slist*>(headerList));
        headerList = nullptr;
    }
}

HttpClient::HttpClient(HttpOptions options) : multi(std::make_shared<net_detail::Multi>(options)) {}

HttpClient::~HttpClient() = default;

namespace {

std::unique_ptr<HttpClient>& currentClient() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

}  // namespace

HttpClient& HttpClient::Current() {
    // Registers the reset once per process. A reset destroys the client, so a reference from
    // Current() must not be kept across it; the next call builds a client from the settings of
    // that moment.
    static const bool registered = (ProcessState::RegisterReset([] { currentClient().reset(); }), true);
    (void)registered;
    auto& client = currentClient();
    if (!client)
        client = std::make_unique<HttpClient>(HttpOptions::FromSettings(Settings::Current()));
    return *client;
}

const HttpOptions& HttpClient::Options() const {
    return multi->options;
}

void HttpClient::SetOptions(HttpOptions options) {
    // Running requests feel a new stall limit at their next poll, but keep the body bound that
    // start copied into them.
    multi->options = options;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url) {
    return start(HttpMethod::Get, url, {});
}

std::shared_ptr<HttpRequest> HttpClient::Head(const std::string& url) {
    return start(HttpMethod::Head, url, {});
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, const FormFields& fields) {
    return start(HttpMethod::Post, url, EncodeForm(fields));
}

void HttpClient::Poll() {
    multi->poll();
}

// Only sleeps until a socket is ready or the time is up; Poll must follow to move any data.
void HttpClient::WaitForActivity(int timeoutMs) {
    if (multi->running.empty())
        return;
    curl_multi_poll(multi->handle, nullptr, 0, timeoutMs, nullptr);
}

bool HttpClient::WaitForAll(int timeoutMs) {
    using namespace std::chrono;
    // Real time rather than Multi::now(), as engine time need not advance while this call blocks.
    // A timeout of 0 still polls once.
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    multi->poll();
    while (!multi->running.empty()) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            break;
        // Sleeps at most 20 ms at a stretch, so stalls are noticed even when no socket wakes the
        // wait.
        curl_multi_poll(multi->handle, nullptr, 0, static_cast<int>(std::min<long long>(left, 20)), nullptr);
        multi->poll();
    }
    // Backwards, as a reply shown whole leaves the list.
    for (std::size_t i = multi->showing.size(); i-- > 0;) {
        HttpRequest& request = *multi->showing[i];
        // One step per call, also for a reply that arrived in this same call. At 100 bytes per
        // wait, a 250-byte reply with 200 shown goes to 300 and is done.
        request.shown += multi->bytesPerWait;
        if (request.shown >= request.response.body.size()) {
            request.done = true;
            multi->showing.erase(multi->showing.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return multi->running.empty();
}

void HttpClient::SetBytesPerWait(std::size_t bytes) {
    multi->bytesPerWait = bytes;
}

void HttpClient::SetFramePolling(bool on) {
    multi->framePolling = on;
}

// A request is in at most one of the two lists, so none is counted twice.
std::size_t HttpClient::Running() const {
    return multi->running.size() + multi->showing.size();
}

std::shared_ptr<HttpRequest> HttpClient::start(HttpMethod method, const std::string& url, std::string body) {
    using net_detail::Multi;
    auto request = std::make_shared<HttpRequest>(HttpRequest::Private{}, multi, method);
    request->maxBodyBytes = multi->options.maxBodyBytes;
    request->lastMoveTime = Multi::now();

    CURL* easy = multi->handle ? curl_easy_init() : nullptr;
    if (!easy) {
        // Failure to start is reported through a request that is already done, so callers always
        // get one and need no null check.
        request->done = true;
        request->response.failure = HttpFailure::Network;
        request->response.error = "HTTP client unavailable";
        return request;
    }
    request->easy = easy;
    HttpRequest* self = request.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Lets poll find the request again from the easy handle that curl reports as finished.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, self->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Multi::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Multi::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Multi::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, self);
    // Curl calls the progress function only with this off; without it `started` would stay unset
    // and no stall would be noticed.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Only the web: a redirect must not lead to a file or another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // A ninth redirect makes curl fail the transfer, which complete reports as a network failure.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);

    switch (method) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Head:
            // No size bound here: a HEAD asks for the size of things we may never download.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Post: {
            // The size must be set before the copy, or curl would measure the body as a C string
            // and stop at a zero byte. The copy is needed because `body` ends with this function.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
            // Send the body at once instead of waiting for a "100 Continue" that few servers send.
            curl_slist* headers = curl_slist_append(nullptr, "Expect:");
            request->headerList = headers;
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            break;
        }
    }
    // Refuses a reply by its declared length before any body arrives; onBody enforces the same
    // bound when no length is declared.
    if (method != HttpMethod::Head)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxBodyBytes));

    if (curl_multi_add_handle(multi->handle, easy) != CURLM_OK) {
        // The handle never joined the multi handle, so it is cleaned up directly and nulled;
        // release then frees just the header list.
        curl_easy_cleanup(easy);
        request->easy = nullptr;
        request->release();
        request->done = true;
        request->response.failure = HttpFailure::Network;
        request->response.error = "HTTP client unavailable";
        return request;
    }
    multi->running.push_back(self);
    return request;
}

}  // namespace engine
