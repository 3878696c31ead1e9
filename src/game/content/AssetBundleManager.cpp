/*
 * Loads named content archives and keeps them in one table, answering callers through callbacks
 * and events. A request first gets the manifest, which turns one name into that name plus its
 * dependencies; these become a job on a queue that a single task works through. For each archive
 * the task asks the server, then the packaged copy, and reads the outcome from the table, not from
 * the loaders. The size query takes the same manifest step, drops what is cached and adds up HEAD
 * results.
 */
#include "game/content/AssetBundleManager.h"

#include <charconv>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/content/ArchiveDownload.h"
#include "engine/content/AssetName.h"
#include "engine/content/ContentCache.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlEncoding.h"
#include "game/account/GameConfig.h"
#include "game/content/AssetBundlesUtility.h"

namespace {

// The first call also registers a reset that empties the folder; the second static makes that
// registration happen once per process.
std::string& localBundleFolder() {
    static std::string folder;
    static const bool registered =
        (engine::ProcessState::RegisterReset([] { localBundleFolder().clear(); }), true);
    (void)registered;
    return folder;
}

// Archive names come from the catalogue and the manifest; one that could act as a path is never looked up.
bool usableName(const std::string& bundleName) {
    if (engine::IsSafeAssetName(bundleName))
        return true;
    engine::Log::Warning("'" + bundleName + "' is not an archive name; it is not loaded");
    return false;
}

}  // namespace

void AssetBundleManager::Awake() {
    engine().DontDestroyOnLoad(gameObject());
}

std::string AssetBundleManager::ASSETBUNDLE_SERVER_URL() {
    return engine::WithTrailingSlash(engine::Settings::Current().GetString("ASSETBUNDLE_SERVER_URL", ""));
}

std::string AssetBundleManager::BUNDLE_PATCH_VERSION() {
    GameConfig* config = GameConfig::Instance();
    return config ? config->AssetBundle_Patch_Version() : "0.0.0";
}

std::string AssetBundleManager::GetPlatformName() {
    return AssetBundles::Utility::GetPlatformName();
}

std::string AssetBundleManager::GetPlatformForAssetBundles(engine::RuntimePlatform platform) {
    return AssetBundles::Utility::GetPlatformForAssetBundles(platform);
}

// For platform "Android", patch version "1.2.0" and archive "ch3" the result is the server URL
// followed by "Android/1.2.0/ch3". The separators are added here except the first, which
// ASSETBUNDLE_SERVER_URL supplies.
std::string AssetBundleManager::GetBundleURL(const std::string& bundleName) {
    return ASSETBUNDLE_SERVER_URL() + GetPlatformName() + "/" + BUNDLE_PATCH_VERSION() + "/" + bundleName;
}

std::string AssetBundleManager::GetManifestURL() {
    // Read once, so the folder and the archive name in the URL cannot differ, as in
    // "Android/1.2.0/1.2.0".
    const std::string version = BUNDLE_PATCH_VERSION();
    return ASSETBUNDLE_SERVER_URL() + GetPlatformName() + "/" + version + "/" + version;
}

std::string AssetBundleManager::ReadOnlyDataFolder() {
    std::string configured = engine::Settings::Current().GetString("CONTENT_DATA_DIR", "");
    if (!configured.empty())
        return configured;
    // The error-code overload does not throw; when the link cannot be read, the result is "data"
    // relative to the working directory.
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("data") : (executable.parent_path() / "data").string();
}

void AssetBundleManager::SetLocalBundleFolder(std::string folder) {
    localBundleFolder() = std::move(folder);
}

std::string AssetBundleManager::GetLocalBundlePath(const std::string& bundleName) {
    const std::string& folder = localBundleFolder();
    // A set folder replaces both the data folder and the platform part, so it must hold the
    // archives directly.
    return (folder.empty() ? ReadOnlyDataFolder() + "/" + GetPlatformName() : folder) + "/" + bundleName;
}

// ---- jobs ----

void AssetBundleManager::LoadAssetBundleWithAllDependencies(const std::string& bundleName,
                                                            JobCallback callback) {
    withDependencies(
        bundleName,
        [callback](AssetBundleManager& self, std::vector<std::string> names) {
            auto job = std::make_shared<LoadBundleJob>();
            job->bundleNames = std::move(names);
            job->callback = [callback](const std::shared_ptr<LoadBundleJob>& finished) {
                if (callback)
                    callback(finished);
            };
            self.LoadAssetBundle(job);
        },
        [callback] {
            if (callback)
                callback(nullptr);
        });
}

void AssetBundleManager::withDependencies(
    const std::string& bundleName, std::function<void(AssetBundleManager&, std::vector<std::string>)> then,
    std::function<void()> fail) {
    // Without a manager, `fail` runs before this call returns; otherwise the answer comes whenever
    // the manifest does.
    AssetBundleManager* manager = Instance();
    if (!manager) {
        fail();
        return;
    }
    manager->GetAssetBundleManifest([bundleName, then = std::move(then), fail = std::move(fail)](
                                        const std::shared_ptr<const engine::AssetBundleManifest>& m) {
        // The manifest can arrive frames later, so the manager is looked up again instead of using
        // the earlier pointer.
        AssetBundleManager* self = Instance();
        if (!m || !self) {
            fail();
            return;
        }
        // The requested archive goes first, so it is at index 0 of the job's loadedBundles and its
        // dependencies follow.
        std::vector<std::string> names{bundleName};
        for (const std::string& dependency : m->GetAllDependencies(bundleName))
            names.push_back(dependency);
        then(*self, std::move(names));
    });
}

void AssetBundleManager::LoadAssetBundle(std::shared_ptr<LoadBundleJob> job) {
    if (!job)
        return;
    UpcomingJob.push_back(std::move(job));
    // A callback or listener that queues a job during the task's first step finds no stored handle
    // yet; the flag stops it from starting a second task. Its job is not lost, because the running
    // loop checks the queue again.
    if (startingJobTask || loadBundleTask.IsRunning())
        return;
    startingJobTask = true;
    loadBundleTask = StartTask(doLoadBundle());
    startingJobTask = false;
}

engine::Task AssetBundleManager::doLoadBundle() {
    while (!UpcomingJob.empty()) {
        std::shared_ptr<LoadBundleJob> job = UpcomingJob.front();
        UpcomingJob.pop_front();
        // Both loaders dereference CurrentBundleJob when they report progress, so it has to be set
        // before they run, and they may run only from this loop.
        CurrentBundleJob = job;
        OnBundleJobStart.Invoke(*job);
        // Starts as all nullptr and is filled by index, so a failure leaves a gap: names a, b, c
        // with b failing give a, nullptr, c. It is sized once, so listeners must not lengthen
        // bundleNames while the job runs.
        Archives result(job->bundleNames.size());
        for (std::size_t i = 0; i < job->bundleNames.size(); ++i) {
            const std::string name = job->bundleNames[i];
            OnAssetbundleStartDownload.Invoke(*job, name);
            // An archive already in the table skips both sources. An unusable name skips them too
            // and ends in the error branch below.
            if (!BundleLoaded(name) && usableName(name)) {
                co_await loadFromServer(GetBundleURL(name), name);
                if (!BundleLoaded(name))
                    co_await loadFromLocal(GetLocalBundlePath(name), name);
            }
            if (BundleLoaded(name)) {
                job->loadedBundleNames.push_back(name);
                OnAssetbundleDownloaded.Invoke(*job, name);
                result[i] = LoadedBundles[name];
            } else {
                job->errorBundleNames.push_back(name);
                OnAssetbundleError.Invoke(*job, name);
                // Raised once per failed archive, and the job goes on with the next name;
                // OnBundleJobFinish still follows at the end.
                OnBundleJobError.Invoke(*job);
            }
        }
        // Stored before the finish event and the callback, since both may read it.
        job->loadedBundles = std::move(result);
        OnBundleJobFinish.Invoke(*job);
        if (job->callback)
            job->callback(job);
    }
    // No wait or callback lies between the loop's last look at the queue and this reset, so no job
    // can slip in unnoticed; the next LoadAssetBundle starts a new task.
    loadBundleTask = engine::TaskRef();
    CurrentBundleJob.reset();
}

engine::Task AssetBundleManager::loadFromServer(std::string url, std::string bundleName) {
    const engine::Hash128 hash = manifest ? manifest->GetAssetBundleHash(bundleName) : engine::Hash128{};
    auto request = engine::ArchiveDownload::Start(url, bundleName, hash);
    while (true) {
        request->Poll();
        // The only way out of the loop, so success or failure is judged after it. Polling comes
        // first, so a request that completes at once costs no frame.
        if (request->Progress() >= 1)
            break;
        OnAssetbundleDownloading.Invoke(*CurrentBundleJob, bundleName, request->Progress());
        co_await engine::NextFrame();
    }
    // A failed download logs nothing here: the local copy is tried next.
    if (!request->NetworkError() && request->Archive())
        storeLoadedBundle(bundleName, request->Archive());
}

engine::Task AssetBundleManager::loadFromLocal(std::string uri, std::string bundleName) {
    auto request = engine::ArchiveOpenRequest::FromFile(uri, bundleName);
    while (true) {
        request->Poll();
        if (request->IsDone() || request->Progress() >= 1)
            break;
        OnAssetbundleDownloading.Invoke(*CurrentBundleJob, bundleName, request->Progress());
        co_await engine::NextFrame();
    }
    // A failed open just leaves the table without the name, which doLoadBundle then records as an
    // error.
    if (request->Archive())
        storeLoadedBundle(bundleName, request->Archive());
}

bool AssetBundleManager::storeLoadedBundle(const std::string& bundleName,
                                           std::shared_ptr<engine::ContentArchive> bundle) {
    auto it = LoadedBundles.find(bundleName);
    if (it == LoadedBundles.end()) {
        LoadedBundles.emplace(bundleName, std::move(bundle));
        return true;
    }
    // UnloadBundles leaves entries in the table, so an unloaded one is replaced here. A loaded
    // entry wins over the new archive, which is then not stored.
    if (!it->second || !it->second->Loaded()) {
        it->second = std::move(bundle);
        return true;
    }
    return false;
}

// Finding the name is not enough, as its entry may be empty or hold an unloaded archive.
bool AssetBundleManager::BundleLoaded(const std::string& bundleName) const {
    auto it = LoadedBundles.find(bundleName);
    return it != LoadedBundles.end() && it->second && it->second->Loaded();
}

// The table and finished jobs share these archives, so unloading one affects every holder, not
// just the caller's list.
void AssetBundleManager::UnloadBundles(const Archives& bundles) {
    for (auto& bundle : bundles)
        if (bundle)
            bundle->Unload();
}

void AssetBundleManager::UnloadBundles(const std::optional<Archives>& bundles) {
    if (bundles)
        UnloadBundles(*bundles);
}

// ---- the manifest ----

void AssetBundleManager::GetAssetBundleManifest(ManifestCallback callback, bool forceReload) {
    // With a manifest held, the callback runs before this call returns; otherwise it may run
    // frames later. Callers must cope with both.
    if (manifest && !forceReload) {
        if (callback)
            callback(manifest);
        return;
    }
    StartTask(doGetManifest(std::move(callback)));
}

void AssetBundleManager::UseManifest(std::shared_ptr<const engine::AssetBundleManifest> given) {
    manifest = std::move(given);
}

engine::Task AssetBundleManager::doGetManifest(ManifestCallback callback) {
    const std::string url = GetManifestURL();
    engine::Log::Info(url);
    // No hash is passed, because hashes come from the very manifest being fetched.
    auto request = engine::ArchiveDownload::Start(url, BUNDLE_PATCH_VERSION(), std::nullopt);
    while (true) {
        request->Poll();
        if (request->Progress() >= 1)
            break;
        co_await engine::NextFrame();
    }
    std::shared_ptr<engine::AssetBundleManifest> loaded;
    if (!request->NetworkError() && request->Archive()) {
        std::string error;
        if (auto read = engine::AssetBundleManifest::FromArchive(*request->Archive(), error))
            loaded = std::make_shared<engine::AssetBundleManifest>(std::move(*read));
        else
            engine::Log::Warning("The content manifest " + url + " does not read: " + error);
        request->Archive()->Unload();
    }
    // A failed reload keeps the manifest held before, yet the callback still gets nullptr and so
    // learns of the failure.
    if (loaded)
        manifest = loaded;
    if (callback)
        callback(loaded);
}

// ---- sizes ----

void AssetBundleManager::GetAssetBundleDownloadSize(const std::string& bundleName, SizeCallback callback) {
    withDependencies(
        bundleName,
        [callback](AssetBundleManager& self, std::vector<std::string> names) {
            self.GetBundleTotalSize(self.CheckIfCached(names), callback);
        },
        [callback] {
            if (callback)
                callback(-1);
        });
}

std::vector<std::string> AssetBundleManager::CheckIfCached(
    const std::vector<std::string>& bundleNames) const {
    std::vector<std::string> notCached;
    for (const std::string& name : bundleNames) {
        // The URL and hash must be formed as in loadFromServer, or the answer would not match what
        // a load really downloads.
        const engine::Hash128 hash = manifest ? manifest->GetAssetBundleHash(name) : engine::Hash128{};
        if (!engine::ContentCache::Contains(GetBundleURL(name), hash))
            notCached.push_back(name);
    }
    return notCached;
}

void AssetBundleManager::GetBundleTotalSize(std::vector<std::string> bundleList, SizeCallback callback) {
    StartTask(doGetBundleTotalSize(std::move(bundleList), std::move(callback)));
}

engine::Task AssetBundleManager::doGetBundleTotalSize(std::vector<std::string> bundleList,
                                                      SizeCallback callback) {
    std::int64_t total = 0;
    for (const std::string& name : bundleList) {
        std::int64_t size = 0;
        // The lambda may write to the local by reference because this task waits for the request
        // to finish before going on.
        co_await doGetFileSize(GetBundleURL(name), [&size](std::int64_t reported) { size = reported; });
        // An unknown size enters the sum as -1: sizes 700, -1 and 300 give 999. An empty list
        // gives 0.
        total += size;
    }
    if (callback)
        callback(total);
}

void AssetBundleManager::GetFileSize(std::string url, SizeCallback callback) {
    StartTask(doGetFileSize(std::move(url), std::move(callback)));
}

engine::Task AssetBundleManager::doGetFileSize(std::string url, SizeCallback callback) {
    auto request = engine::HttpClient::Current().Head(url);
    co_await request;
    const engine::HttpResponse& response = request->Response();
    std::int64_t size = -1;
    std::string error;
    if (response.Failed()) {
        error =
            response.error.empty() ? std::string(engine::HttpFailureName(response.failure)) : response.error;
    } else if (response.status >= 400) {
        error = engine::HttpStatusText(response.status);
    } else if (std::optional<std::string_view> length = response.headers.Find("Content-Length")) {
        // A length that is not a plain number is reported like any other failure.
        const char* end = length->data() + length->size();
        auto parsed = std::from_chars(length->data(), end, size);
        // The whole text must be consumed: "1024" gives 1024, while "1024kb" stops at the k and is
        // refused. An overflowing number sets the error code, and a negative one parses, hence the
        // separate sign check.
        if (parsed.ec != std::errc() || parsed.ptr != end || size < 0) {
            size = -1;
            error = "Content-Length is not a length: " + std::string(*length);
        }
    } else {
        // A successful answer without the header counts as 0 bytes and logs nothing, unlike the -1
        // of a failure.
        size = 0;
    }
    if (!error.empty())
        engine::Log::Error("Error While Getting Length: " + error);
    if (callback)
        callback(size);
}
