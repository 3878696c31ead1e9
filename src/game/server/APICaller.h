#pragma once
// The one place where the game talks HTTP to its game server. An endpoint describes a call as an
// APICall; APICaller sends it, waits without blocking the frame, logs the outcome with tokens redacted,
// and hands the reply text to the caller, or, when the reply flags a server-side error, shows the alert
// and goes back to the "Login" scene without telling the caller. It does not decode replies and keeps
// no state between calls.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Task.h"
#include "engine/net/UrlEncoding.h"
#include "game/core/Singleton.h"

struct APICall {
    std::string APIURL;
    // The form fields in insertion order; nothing means a GET request.
    std::optional<engine::FormFields> PostForm;

    APICall(std::string url, std::optional<engine::FormFields> form)
        : APIURL(std::move(url)), PostForm(std::move(form)) {}
};

// What the runner's transcript and tests see of a finished call.
struct APIReply {
    bool networkFailure = false;   // no reply at all: no connection, refused, reset, stalled
    std::string error;             // the failure's text, for a network failure
    int httpStatus = 0;            // 0 when no reply came
    std::int32_t status_code = 0;  // the reply's server-side error code; 0 when it has none
};

class APICaller : public Singleton<APICaller> {
public:
    // The view of any reply that tells a server-side error: status_code 1 or more.
    struct ErrorResponse {
        std::string result;  // not read by the transport
        std::int32_t status_code = 0;
    };

    // The reply text; for a network failure without an error callback, the failure's text.
    using DoneCallback = std::function<void(const std::string& text)>;
    // The network failure's text.
    using ErrorCallback = std::function<void(const std::string& error)>;

    // The game server's base URL, the setting GAME_SERVER_URL: an absolute URL ending in "/".
    static std::string GAME_SERVER_URL();
    // The base with the endpoint's path appended. A base without a scheme gets "http://" in front; one
    // with a scheme ("https://" included) is kept as it is.
    static std::string RequestURL(std::string_view path);
    // The application's version string, the setting APP_VERSION (three dot-separated numbers).
    static std::string AppVersion();

    // The alert text for a server-side error code.
    static std::string_view ServerErrorText(std::int32_t statusCode);
    // Reads a reply's server-side error code: the status_code of a JSON object, 0 for anything else
    // (an array, text that is not JSON, a missing or mistyped code).
    static std::int32_t ReadStatusCode(std::string_view body);

    // Starts DoAPICall as a task on this object and returns at once.
    void CallAPI(APICall apiCall, DoneCallback doneCallBack, ErrorCallback errorCallBack);
    // The call as a task: either callback may be empty.
    engine::Task DoAPICall(APICall apiCall, DoneCallback doneCallBack, ErrorCallback errorCallBack);

    // Server-side errors handled so far: each one leaves the call that got it waiting for ever.
    std::uint64_t ServerErrors() const { return serverErrors; }

    // Raised when a request is sent and when its reply (or failure) is in, before any callback runs.
    engine::Event<const APICall&> RequestSent;
    engine::Event<const APICall&, const APIReply&> ReplyReceived;

protected:
    void Awake() override;

private:
    engine::Task doServerError(std::int32_t statusCode);

    std::uint64_t serverErrors = 0;
};
