#pragma once
// What the server tests share: an HTTP peer on an ephemeral loopback port that the test scripts, a fresh
// engine whose game server is that peer, and the overlays the server flows show. Peers that never answer
// or refuse connections are engine::RawListener.

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/loading/SceneRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/net/LoopbackFrames.h"
#include "engine/net/RawListener.h"
#include "engine/net/UrlEncoding.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/content/LoadingBar.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/PopupManager.h"

namespace servertest {

// A request as the peer saw it: the path and the form fields in the order they came.
struct SeenRequest {
    std::string method;
    std::string path;
    engine::FormFields form;
};

// Answers every path with what `reply` says (the body and the HTTP status), serving from its own thread.
class Peer {
public:
    struct Reply {
        std::string body;
        int status = 200;
    };
    using Handler = std::function<Reply(const SeenRequest&)>;

    explicit Peer(Handler reply) : reply(std::move(reply)) {
        server.set_keep_alive_max_count(1);
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            SeenRequest seen{req.method, req.path, decodeForm(req.body)};
            {
                std::lock_guard<std::mutex> guard(lock);
                requests.push_back(seen);
            }
            const Reply r = this->reply(seen);
            res.status = r.status;
            res.set_content(r.body, "application/json");
        };
        server.Post(".*", handle);
        server.Get(".*", handle);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Peer() {
        while (!server.is_running())
            std::this_thread::yield();
        server.stop();
        thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::vector<SeenRequest> Requests() {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }

private:
    static engine::FormFields decodeForm(const std::string& body) {
        engine::FormFields out;
        std::size_t start = 0;
        while (start < body.size()) {
            std::size_t amp = body.find('&', start);
            if (amp == std::string::npos)
                amp = body.size();
            const std::string pair = body.substr(start, amp - start);
            const std::size_t eq = pair.find('=');
            out.emplace_back(
                httplib::detail::decode_url(pair.substr(0, eq), true),
                eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
            start = amp + 1;
        }
        return out;
    }

    Handler reply;
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex lock;
    std::vector<SeenRequest> requests;
};

// Settings naming the game server, made before the engine so that its HTTP client takes them.
inline void UseServer(const std::string& base, double stallSeconds = 60) {
    engine::Settings settings;
    settings.Set("GAME_SERVER_URL", base);
    settings.Set("APP_VERSION", "1.0.4");
    settings.Set("HTTP_STALL_SECONDS", stallSeconds);
    engine::Settings::SetCurrent(std::move(settings));
}

// A fresh engine stepped with a fixed frame time; between frames it waits briefly for socket activity, so
// that a reply on loopback arrives within a few frames. The player's store is a fresh one in memory
// unless the test hands one in, which then outlives this run of the game as a device's store would.
class Frames {
public:
    explicit Frames(double dt = 1.0 / 60.0, engine::KeyValueStore* prefs = nullptr) : h(dt) {
        engine::PlayerPrefs::SetStore(prefs ? prefs : &ownPrefs);
    }
    ~Frames() { engine::PlayerPrefs::SetStore(nullptr); }
    engine::MemoryKeyValueStore ownPrefs;
    engine::Harness h;

    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        return engine::StepUntilWithLoopback(h, done, maxFrames);
    }
};

// What the server flows show: a popup manager whose default alert is a bare template, a loading overlay
// with bare layers, and a "Login" scene to go back to.
struct Overlays {
    PopupManager* popups = nullptr;
    LoadingBar* bar = nullptr;

    explicit Overlays(engine::Engine& eng) {
        engine::GameObject* canvas = engine::CreateCanvas(eng, "Overlays", 10);
        popups = canvas->AddComponent<PopupManager>();
        popups->defaultAlertPopup = engine::Template<AlertPopup>([&eng](engine::GameObject* parent) {
            engine::GameObject* object = engine::CreateUIObject(eng, "Alert", parent);
            object->AddComponent<engine::FadeGroup>()->alpha = 0;
            return object->AddComponent<AlertPopup>();
        });
        bar = canvas->AddComponent<LoadingBar>();
        auto layer = [&](const char* name) {
            auto* group = engine::CreateUIObject(eng, name, canvas)->AddComponent<engine::FadeGroup>();
            group->alpha = 0;
            return group;
        };
        bar->LoadingCanvasGroup = layer("Overlay");
        bar->LoadingIconCanvasGroup = layer("Icon");
        bar->LoadingImageFadeGroup = layer("Picture");
        bar->LoadingBarCanvasGroup = layer("Bar");
        eng.Scenes().Register("Login", [](engine::Engine& e) { e.CreateObject("LoginPage"); });
    }

    // The alert showing now, once it takes presses; nothing when none shows.
    Popup* Alert() const {
        Popup* shown = popups->ActivePopup();
        return shown && shown->CanBePressed() ? shown : nullptr;
    }
};

}  // namespace servertest
