/*
 * Content tests pair a harness with a local HTTP server and watch what the bundle manager does
 * with the replies. A test fills Content with packed archives, publishes them to a started
 * ContentServer or installs them in ContentHarness::DataFolder(), and builds the harness with the
 * server's BaseUrl(). JobEvents then records what the manager raises while StepUntil() runs
 * frames. The server answers on its own threads, so the file table, the request log and the
 * throttle counters share one mutex. Start() has to come before BaseUrl(), because the port is
 * unknown until the socket is bound.
 */
#pragma once
// A content server on an ephemeral loopback port serving packed archives under /vantrel2bundle/, with a
// log of the requests it answered and an optional gate that lets a download through one chunk at a
// time; packed test content; and a harness loop that lets loopback replies arrive between frames.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Harness.h"
#include "engine/Settings.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/net/HttpClient.h"
#include "engine/net/LoopbackFrames.h"
#include "game/account/GameConfig.h"
#include "game/content/AssetBundleManager.h"

namespace contenttest {

// Lock `mutex` for any use of files, requests, chunkBytes, allowedBytes or stopping once Start()
// has run, since handlers read them from the server's threads.
class ContentServer {
public:
    ~ContentServer() { Stop(); }

    void Start() {
        // One request per connection, so no idle keep-alive connection keeps a server thread busy
        // while Stop() joins.
        server.set_keep_alive_max_count(1);
        // httplib sends HEAD requests to Get handlers too, which is why the handler looks at the
        // method. The capture group is the path after the prefix, the same form that Put() takes
        // as its key.
        server.Get(R"(/vantrel2bundle/(.*))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       std::unique_lock<std::mutex> lock(mutex);
                       // Logged before the lookup, so requests that end in 404 appear too. An
                       // entry keeps the full path, such as "GET
                       // /vantrel2bundle/Android/1.0.3/menu".
                       requests.push_back(request.method + " " + request.path);
                       auto file = files.find(request.matches[1].str());
                       if (file == files.end()) {
                           response.status = 404;
                           response.set_content("no such file", "text/plain");
                           return;
                       }
                       if (chunkBytes == 0 || request.method == "HEAD") {
                           response.set_content(file->second, "application/octet-stream");
                           return;
                       }
                       // The provider runs after this handler has returned and dropped its lock,
                       // so it carries its own copy; a later Put() or Remove() cannot change a
                       // download under way.
                       const std::string bytes = file->second;
                       response.set_content_provider(
                           bytes.size(), "application/octet-stream",
                           [this, bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::unique_lock<std::mutex> gate(mutex);
                               // With 100-byte chunks, the first Release() raises allowedBytes to
                               // 100: offset 0 passes, then offset 100 waits for the next call.
                               // The allowance is shared but offsets are per download, so after
                               // three releases a new download gets its first three chunks without
                               // waiting.
                               released.wait(gate, [&] { return offset < allowedBytes || stopping; });
                               const std::size_t n = std::min({length, chunkBytes, bytes.size() - offset});
                               // A write can block on a slow client. Holding the mutex through it
                               // would stall Release(), Requests() and the other handlers.
                               gate.unlock();
                               sink.write(bytes.data() + offset, n);
                               return true;
                           });
                   });
        port = server.bind_to_any_port("127.0.0.1");
        // A fatal assertion returns from Start() here. No thread exists then, so Stop() has
        // nothing to join.
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // httplib's stop() acts on a running server, so Start() returns only once the server is
        // listening; otherwise an immediate Stop() could be left waiting in join().
        while (!server.is_running())
            std::this_thread::yield();
    }
    // Can be called more than once: after the join the thread is no longer joinable, so the
    // destructor's call returns at once.
    void Stop() {
        if (!thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex so that a provider cannot miss it between testing its condition
            // and going to sleep. Throttled downloads must be woken before the join, or the server
            // thread would wait for handlers that never finish.
            stopping = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/vantrel2bundle/"; }
    void Put(const std::string& path, std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        files[path] = std::move(bytes);
    }
    void Remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        files.erase(path);
    }
    // Returns a copy, because handlers may append to the log while the test reads it.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    // From now on downloads come `chunk` bytes at a time, each after Release().
    void Throttle(std::size_t chunk) {
        std::lock_guard<std::mutex> lock(mutex);
        chunkBytes = chunk;
        // Starts the allowance again from zero, so releases made before this call don't count.
        allowedBytes = 0;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            allowedBytes += chunkBytes;
        }
        released.notify_all();
    }

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, std::string> files;
    std::vector<std::string> requests;
    std::size_t chunkBytes = 0;
    std::size_t allowedBytes = 0;
    bool stopping = false;
};

// A failed Finish() marks the test as failed with the writer's error and yields an empty string,
// so callers get a value either way.
inline std::string pack(const std::vector<std::pair<std::string, std::string>>& entries) {
    engine::ArchiveWriter writer;
    for (auto& [name, bytes] : entries)
        writer.Add(name, bytes);
    std::string error;
    auto bytes = writer.Finish(error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// An archive of exactly `size` bytes: one entry padded to fit.
inline std::string packOfSize(const std::string& entry, std::size_t size) {
    // Packing the entry empty measures everything but its contents. If that comes to 120 bytes, a
    // size of 1000 needs 880 bytes of padding. `size` must be at least the overhead, as the
    // subtraction is unsigned.
    const std::size_t overhead = pack({{entry, ""}}).size();
    return pack({{entry, std::string(size - overhead, 'x')}});
}

// Archives by name and the manifest that lists them.
struct Content {
    std::map<std::string, std::string> archives;
    engine::AssetBundleManifest manifest;

    void Add(const std::string& name, std::string bytes, std::vector<std::string> dependencies = {}) {
        // The hash has to be taken before the next line moves the bytes away. Adding a name again
        // replaces its archive, but a server sees that only after another Publish().
        manifest.Set(name, engine::Hash128::Of(bytes), std::move(dependencies));
        archives[name] = std::move(bytes);
    }
    std::string ManifestArchive() const {
        return pack({{std::string(engine::AssetBundleManifest::EntryName), manifest.ToJson()}});
    }
    // The server layout under PLATFORM/VERSION/.
    void Publish(ContentServer& server, const std::string& folder) const {
        // "Android/1.0.3" gives "1.0.3", so the manifest goes to "Android/1.0.3/1.0.3" and an
        // archive "menu" to "Android/1.0.3/menu". Paths published earlier stay on the server until
        // Remove().
        const std::string version = folder.substr(folder.find('/') + 1);
        server.Put(folder + "/" + version, ManifestArchive());
        for (auto& [name, bytes] : archives)
            server.Put(folder + "/" + name, bytes);
    }
    // The packaged copies: DATA/PLATFORM/NAME.
    void Install(const std::filesystem::path& platformFolder, const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            // A bundle name may contain slashes, so its parent folders are made first. The
            // temporary stream closes at the end of its statement, leaving the file complete on
            // disk. A name that was never added makes at() throw.
            std::filesystem::create_directories((platformFolder / name).parent_path());
            std::ofstream(platformFolder / name, std::ios::binary) << archives.at(name);
        }
    }
};

// A fresh engine with the settings a content test needs; its folders go when it does.
struct ContentHarness {
    engine::Harness h;
    // The process id and test name keep tests running in parallel apart. It needs a running test,
    // as current_test_info() is null outside one. Two harnesses in one test would share this
    // folder, and the second would empty it.
    std::filesystem::path root = std::filesystem::path(testing::TempDir()) /
                                 ("velorath_content_" + std::to_string(::getpid()) + "_" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());

    ContentHarness(const std::string& serverUrl, const std::string& patchVersion = "1.0.3") {
        std::filesystem::remove_all(root);
        engine::Settings settings;
        settings.Set("ASSETBUNDLE_SERVER_URL", serverUrl);
        settings.Set("PLATFORM", "Android");
        settings.Set("CONTENT_CACHE_DIR", (root / "cache").string());
        settings.Set("CONTENT_DATA_DIR", (root / "data").string());
        settings.Set("HTTP_STALL_SECONDS", 30);
        // The engine member already exists by now, but no frame has run, so these settings are in
        // place before the first step.
        engine::Settings::SetCurrent(settings);
        GameConfig::Instance()->ApplyJson(nlohmann::json{{"patch_version", patchVersion}});
    }
    ~ContentHarness() {
        std::error_code ignored;
        // The error_code overload doesn't throw on a failed removal, which in a destructor would
        // end the process.
        std::filesystem::remove_all(root, ignored);
    }
    // Must match CONTENT_DATA_DIR and PLATFORM as set in the constructor; this is the folder to
    // hand to Content::Install().
    std::filesystem::path DataFolder() const { return root / "data" / "Android"; }

    // Steps frames, letting loopback replies arrive in between, until `done` holds.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return engine::StepUntilWithLoopback(h, done, maxFrames);
    }
};

// Every job event, in order, as short lines; progress reports apart.
struct JobEvents {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, float>> progress;

    // The handlers capture `this` and are not removed here, so the object must stay in place,
    // uncopied, for as long as the manager can raise events.
    explicit JobEvents(AssetBundleManager& m) {
        m.OnBundleJobStart.Add([this](LoadBundleJob& job) {
            lines.push_back("job start " + std::to_string(job.bundleNames.size()));
        });
        m.OnAssetbundleStartDownload.Add(
            [this](LoadBundleJob&, const std::string& n) { lines.push_back("start " + n); });
        // Kept out of `lines` because the number of reports depends on how the data arrives, which
        // would make exact comparisons of the event order unstable.
        m.OnAssetbundleDownloading.Add(
            [this](LoadBundleJob&, const std::string& n, float p) { progress.emplace_back(n, p); });
        m.OnAssetbundleDownloaded.Add(
            [this](LoadBundleJob&, const std::string& n) { lines.push_back("loaded " + n); });
        m.OnAssetbundleError.Add(
            [this](LoadBundleJob&, const std::string& n) { lines.push_back("error " + n); });
        m.OnBundleJobError.Add([this](LoadBundleJob&) { lines.push_back("job error"); });
        m.OnBundleJobFinish.Add([this](LoadBundleJob&) { lines.push_back("job finish"); });
    }
};

}  // namespace contenttest
