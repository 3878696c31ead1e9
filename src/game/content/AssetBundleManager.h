#pragma once
// The content manager: loads content archives by name from the content server (through the content
// cache, so a version downloads once), falling back to the copy packaged with the application, keeps
// the loaded ones in a table by name, and works through load jobs strictly one after the other,
// reporting each step through its events (the loading bar follows them). It also delivers the archive
// manifest and tells how many bytes a chapter still needs to download. It shows nothing itself.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Platform.h"
#include "engine/Task.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentArchive.h"
#include "game/content/LoadBundleJob.h"
#include "game/core/Singleton.h"

class AssetBundleManager : public Singleton<AssetBundleManager> {
public:
    using JobStatus = engine::Event<LoadBundleJob&>;
    using BundleStatus = engine::Event<LoadBundleJob&, const std::string&>;
    using BundleLoading = engine::Event<LoadBundleJob&, const std::string&, float>;
    using JobCallback = std::function<void(const std::shared_ptr<LoadBundleJob>&)>;
    using ManifestCallback = std::function<void(const std::shared_ptr<const engine::AssetBundleManifest>&)>;
    using SizeCallback = std::function<void(std::int64_t)>;
    using Archives = std::vector<std::shared_ptr<engine::ContentArchive>>;

    JobStatus OnBundleJobStart;
    BundleStatus OnAssetbundleStartDownload;
    BundleLoading OnAssetbundleDownloading;
    BundleStatus OnAssetbundleDownloaded;
    BundleStatus OnAssetbundleError;
    JobStatus OnBundleJobError;
    JobStatus OnBundleJobFinish;

    // The content server's base URL, the ASSETBUNDLE_SERVER_URL setting; its path ends in "vantrel2bundle/".
    static std::string ASSETBUNDLE_SERVER_URL();
    // The configuration's content patch version, read on every use ("0.0.0" before it loads).
    static std::string BUNDLE_PATCH_VERSION();
    static std::string GetPlatformName();
    static std::string GetPlatformForAssetBundles(engine::RuntimePlatform platform);

    // Server URL + platform folder + "/" + patch version + "/" + archive name.
    static std::string GetBundleURL(const std::string& bundleName);
    // The manifest archive is named after the patch version.
    static std::string GetManifestURL();
    // The copy packaged with the application: its read-only data folder + "/" + platform folder + "/"
    // + archive name (no patch version).
    static std::string GetLocalBundlePath(const std::string& bundleName);
    // The read-only data folder: the CONTENT_DATA_DIR setting, else "data" beside the executable.
    static std::string ReadOnlyDataFolder();
    // Where the packaged copies of this platform are looked for instead of the data folder's platform
    // folder (the runner points it at a packed tree); empty restores the default.
    static void SetLocalBundleFolder(std::string folder);

    // Loads the archive and everything it depends on; `callback` gets the finished job, or nothing
    // when the manifest is unavailable.
    static void LoadAssetBundleWithAllDependencies(const std::string& bundleName, JobCallback callback);
    // Queues a job; starts the job task when none runs.
    void LoadAssetBundle(std::shared_ptr<LoadBundleJob> job);
    // Delivers the manifest, loading it first when none is held or `forceReload` is set.
    void GetAssetBundleManifest(ManifestCallback callback, bool forceReload = false);
    // Uses a manifest the application already has (a packaged one), as if it had been downloaded.
    void UseManifest(std::shared_ptr<const engine::AssetBundleManifest> manifest);
    // Bytes still to download for the archive and its dependencies; -1 when the manifest is unavailable.
    static void GetAssetBundleDownloadSize(const std::string& bundleName, SizeCallback callback);
    // The names whose current version is not in the content cache, in input order.
    std::vector<std::string> CheckIfCached(const std::vector<std::string>& bundleNames) const;
    // The sum of the sizes on the server of the archives; -1 for each one whose size is not known.
    void GetBundleTotalSize(std::vector<std::string> bundleList, SizeCallback callback);
    // The size of one file on the server by a HEAD request; -1 when it cannot be told.
    void GetFileSize(std::string url, SizeCallback callback);
    // The table holds a loaded archive under the name.
    bool BundleLoaded(const std::string& bundleName) const;
    // Unloads each archive, keeping the assets already taken from it; nothing for an absent array.
    static void UnloadBundles(const Archives& bundles);
    static void UnloadBundles(const std::optional<Archives>& bundles);

protected:
    void Awake() override;

private:
    // Once the manifest is in, hands `then` the service and the bundle's name followed by those of all
    // it depends on; `fail` runs instead when there is no service or no manifest.
    static void withDependencies(const std::string& bundleName,
                                 std::function<void(AssetBundleManager&, std::vector<std::string>)> then,
                                 std::function<void()> fail);
    engine::Task doLoadBundle();
    engine::Task doGetManifest(ManifestCallback callback);
    engine::Task loadFromServer(std::string url, std::string bundleName);
    engine::Task loadFromLocal(std::string uri, std::string bundleName);
    engine::Task doGetBundleTotalSize(std::vector<std::string> bundleList, SizeCallback callback);
    engine::Task doGetFileSize(std::string url, SizeCallback callback);
    bool storeLoadedBundle(const std::string& bundleName, std::shared_ptr<engine::ContentArchive> bundle);

    std::map<std::string, std::shared_ptr<engine::ContentArchive>> LoadedBundles;
    std::deque<std::shared_ptr<LoadBundleJob>> UpcomingJob;
    std::shared_ptr<LoadBundleJob> CurrentBundleJob;
    std::shared_ptr<const engine::AssetBundleManifest> manifest;
    engine::TaskRef loadBundleTask;
    // Set while the job task takes its first step inside LoadAssetBundle, before its handle is stored.
    bool startingJobTask = false;
};
