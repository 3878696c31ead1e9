/*
 * Sends a described call as a coroutine task and sorts its ending into three paths. A network
 * failure goes to the error callback, or to the done callback if there is no other; a reply with a
 * status_code of 1 or more goes to doServerError and reaches neither callback; anything else hands
 * the unchanged body to the done callback. Log lines use redacted text, and ReplyReceived is
 * raised on all three paths before the call is settled.
 */
#include "game/server/APICaller.h"

#include <cctype>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlEncoding.h"
#include "game/account/RecordJson.h"
#include "game/content/LoadingBar.h"
#include "game/content/SceneLoader.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/PopupManager.h"
#include "game/server/TokenRedaction.h"

namespace recordjson {
template <>
struct Fields<APICaller::ErrorResponse> {
    template <class R, class F>
    static void Visit(R& r, F&& f) {
        f("status_code", r.status_code);
    }
};
}  // namespace recordjson

namespace {

// "scheme://" at the start, the scheme being a letter followed by letters, digits, '+', '-' or '.'.
bool hasScheme(std::string_view url) {
    const std::size_t mark = url.find("://");
    if (mark == std::string_view::npos || mark == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (std::size_t i = 1; i < mark; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

// Calls run as tasks on this object, so it has to outlast scene changes, including the one
// doServerError makes itself.
void APICaller::Awake() {
    engine().DontDestroyOnLoad(gameObject());
}

std::string APICaller::GAME_SERVER_URL() {
    return engine::WithTrailingSlash(engine::Settings::Current().GetString("GAME_SERVER_URL"));
}

std::string APICaller::RequestURL(std::string_view path) {
    std::string url = GAME_SERVER_URL();
    if (!hasScheme(url))
        url.insert(0, "http://");
    url += path;
    return url;
}

std::string APICaller::AppVersion() {
    return engine::Settings::Current().GetString("APP_VERSION");
}

// Codes other than 101 and 102 share the general text. The views point at string literals, so they
// stay valid after the return.
std::string_view APICaller::ServerErrorText(std::int32_t statusCode) {
    switch (statusCode) {
        case 101:
            return "Seems you are disconnected from the network! Please Login again!";
        case 102:
            return "The server is under maintenace!";
        default:
            return "Something went wrong! Please reset your game";
    }
}

// With exceptions off, parse returns a discarded value for text that is not JSON, so a broken body
// leaves the code at its default 0 and does not throw into the waiting call.
std::int32_t APICaller::ReadStatusCode(std::string_view body) {
    // Only the code is read: `result` is an object in some replies, and that must not hide the code.
    const nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    ErrorResponse response;
    recordjson::Faults mistyped;  // a code that is not a number counts as none
    recordjson::ApplyRecord(value, response, mistyped);
    return response.status_code;
}

void APICaller::CallAPI(APICall apiCall, DoneCallback doneCallBack, ErrorCallback errorCallBack) {
    // DoAPICall takes its parameters by value, so the call and callbacks move into the coroutine
    // and remain there after CallAPI has returned.
    StartTask(DoAPICall(std::move(apiCall), std::move(doneCallBack), std::move(errorCallBack)));
}

engine::Task APICaller::DoAPICall(APICall apiCall, DoneCallback doneCallBack, ErrorCallback errorCallBack) {
    engine::HttpClient& client = engine::HttpClient::Current();
    std::shared_ptr<engine::HttpRequest> request =
        apiCall.PostForm ? client.Post(apiCall.APIURL, *apiCall.PostForm) : client.Get(apiCall.APIURL);
    const std::string shownURL = RedactUrl(apiCall.APIURL);
    engine::Log::Info("APIcaller : Doing API Call - " + shownURL);
    RequestSent.Invoke(apiCall);

    co_await *request;

    // This reference points into the request. The error, status and body are copied out before
    // request.reset(), and the reference must not be used after that.
    const engine::HttpResponse& response = request->Response();
    APIReply reply;
    if (response.Failed()) {
        reply.networkFailure = true;
        reply.error = response.error;
        request.reset();
        engine::Log::Warning("APIcaller : APICall " + shownURL + ", error : " + reply.error);
        ReplyReceived.Invoke(apiCall, reply);
        if (errorCallBack)
            errorCallBack(reply.error);
        else if (doneCallBack)
            doneCallBack(reply.error);
        co_return;
    }

    // HTTP error statuses are replies like any other: their body goes the same way.
    std::string body = response.body;
    reply.httpStatus = response.status;
    reply.status_code = ReadStatusCode(body);
    request.reset();
    ReplyReceived.Invoke(apiCall, reply);
    // The body's code decides here, not the HTTP status: a 500 reply without a status_code goes on
    // to the done callback, while a 200 reply carrying 102 ends in the alert.
    if (reply.status_code >= 1) {
        // Counted before the alert, so the number already rises while the player has yet to
        // confirm.
        ++serverErrors;
        engine::Log::Warning("APIcaller : APICall " + shownURL + ", server error : status_code " +
                             std::to_string(reply.status_code));
        co_await doServerError(reply.status_code);
        co_return;
    }
    engine::Log::Info("APIcaller : APICall " + shownURL + ", success : " + RedactTokens(body));
    if (doneCallBack)
        doneCallBack(body);
}

engine::Task APICaller::doServerError(std::int32_t statusCode) {
    // Dialogs queued before the error no longer make sense once the player is sent back to the start.
    if (PopupManager* popups = PopupManager::Instance())
        popups->ClearAllQueuedPopup();
    else
        engine::Log::Warning("The server error alert cannot be shown: there is no popup manager");
    // The flag is shared because the button's closure and this coroutine both need it, and either
    // may outlive the other. The loop below checks it once a frame.
    auto confirmed = std::make_shared<bool>(false);
    AlertPopup::ShowDefault(
        {"Opps", std::string(ServerErrorText(statusCode)), "Okay", [confirmed] { *confirmed = true; }});
    while (!*confirmed)
        co_await engine::NextFrame();
    // The loading picture goes up before the pause and the scene load, and comes down in the
    // load's callback, so it covers the whole change.
    LoadingBar::ShowImage();
    LoadingBar::ShowIcon();
    co_await engine::Seconds(1);
    if (SceneLoader* loader = SceneLoader::Instance()) {
        loader->LoadScene("Login", [] {
            LoadingBar::HideIcon();
            LoadingBar::HideImage();
            LoadingBar::HideBar();
        });
    }
}
