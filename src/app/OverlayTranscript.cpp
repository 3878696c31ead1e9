/*
 * Subscribes to the events of the overlay's popups, notices and loading bar, of the scene loader
 * and of the server caller, and writes them as transcript lines. Each source is looked up once,
 * and a missing one is skipped for good, so the overlay must be built before this object is made.
 * Server traffic is hooked up separately by TraceServer. The listeners capture this object and are
 * not removed here, so it must outlive the events they listen to.
 */
#include "app/OverlayTranscript.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/content/LoadingBar.h"
#include "game/content/SceneLoader.h"
#include "game/popup/NotificationBar.h"
#include "game/popup/PopupManager.h"
#include "game/server/APICaller.h"
#include "game/server/TokenRedaction.h"

namespace {

// Builds finished JSON, for example ["Yes", "No"], or [] for no items. It must go out through
// AddRaw, as Add would treat it as text.
std::string jsonList(const std::vector<std::string>& items) {
    std::string json = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        json += (i ? ", " : "") + Transcript::Quote(items[i]);
    return json + "]";
}

// Keeps an empty text apart from a real one: null is written without quotes, so a popup closed
// with no button name differs from one whose button is called "null".
std::string textOrNull(const std::string& text) {
    return text.empty() ? "null" : Transcript::Quote(text);
}

// The endpoint a request went to: the last part of its path ("getAccount").
std::string endpointName(const std::string& url) {
    // For "a/getAccount?x=1" the end is 12, the slash is found at 1 and the result is the 10
    // characters "getAccount". Without a query the end is the length of the URL.
    const std::size_t end = std::min(url.find('?'), url.size());
    // The search starts before the "?", so a slash inside the query is not mistaken for part of
    // the path. The test for 0 keeps end - 1 from wrapping around.
    const std::size_t slash = url.rfind('/', end == 0 ? 0 : end - 1);
    return url.substr(slash == std::string::npos ? 0 : slash + 1,
                      end - (slash == std::string::npos ? 0 : slash + 1));
}

}  // namespace

OverlayTranscript::OverlayTranscript(Transcript& transcript, SceneProgress progress) : out(transcript) {
    if (PopupManager* popups = PopupManager::Instance()) {
        popups->PopupShown.Add([this](Popup& popup) {
            out.Event("Popup")
                .Add("kind", popup.KindName())
                .Add("title", popup.Title())
                .Add("content", popup.Content())
                .AddRaw("buttons", jsonList(popup.Buttons()));
        });
        popups->PopupClosed.Add([this](Popup& popup, const std::string& button) {
            out.Event("PopupClosed").Add("title", popup.Title()).AddRaw("button", textOrNull(button));
        });
    }
    // The bar placed with the overlay; looking it up never makes one.
    if (auto* notices = engine::Engine::Current()->FindObjectOfType<NotificationBar>())
        notices->NoticeShown.Add([this](const std::string& text) { out.Event("Notice").Add("text", text); });
    if (LoadingBar* loading = LoadingBar::Instance()) {
        // The listener goes through a handle rather than the raw pointer, so it can tell when the
        // bar is gone and then writes nothing.
        engine::Handle<LoadingBar> watched(loading);
        loading->LayersChanged.Add([this, watched] {
            LoadingBar* bar = watched.Get();
            if (!bar)
                return;
            // One bit per layer, so a single comparison finds a change in any of them: icon and
            // bar without image give 1 + 4 = 5.
            const int layers =
                (bar->ShowingIcon() ? 1 : 0) | (bar->ShowingImage() ? 2 : 0) | (bar->ShowingBar() ? 4 : 0);
            // The event can come with the same layers as before, and then no line is written.
            // IsLoading is not part of the mask, so its change alone writes none either.
            if (layers == lastLayers)
                return;
            lastLayers = layers;
            out.Event("Loading")
                .Add("icon", bar->ShowingIcon())
                .Add("image", bar->ShowingImage())
                .Add("bar", bar->ShowingBar())
                .Add("IsLoading", LoadingBar::IsLoading());
        });
    }
    // Left out under Omit, which GameTranscript passes because it writes "Scene" lines of its own.
    if (SceneLoader* loader = SceneLoader::Instance(); loader && progress == SceneProgress::Report) {
        loader->OnLoadingProgress.Add([this](const std::string& name, float progress) {
            out.Event("Scene").Add("name", name).Add("progress", progress).Add("done", false);
        });
        loader->OnLoadingDone.Add([this](const std::string& name, float progress) {
            out.Event("Scene").Add("name", name).Add("progress", progress).Add("done", true);
        });
    }
}

// Call it once at most: a second call would add the listeners again and double each line.
void OverlayTranscript::TraceServer() {
    APICaller* caller = APICaller::Instance();
    if (!caller)
        return;
    caller->RequestSent.Add([this](const APICall& call) {
        // The ordered kind keeps the fields in the form's order instead of sorting them. A name
        // that occurs twice keeps its first place and its last value, and a call without a form
        // gives {}.
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        if (call.PostForm)
            for (const auto& [name, value] : RedactForm(*call.PostForm))
                fields[name] = value;
        out.Event("Request")
            .Add("endpoint", endpointName(call.APIURL))
            .AddRaw("fields", fields.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    });
    caller->ReplyReceived.Add([this](const APICall& call, const APIReply& reply) {
        // Held in a variable because the remaining fields depend on the outcome: a network failure
        // has an error text, while an answered call has the HTTP status and the game's own status
        // code.
        auto line = out.Event("Reply");
        line.Add("endpoint", endpointName(call.APIURL)).Add("network_failure", reply.networkFailure);
        if (reply.networkFailure)
            line.Add("error", reply.error);
        else
            line.Add("http_status", reply.httpStatus).Add("status_code", static_cast<int>(reply.status_code));
    });
}
