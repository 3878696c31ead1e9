/*
 * Runs AssetBundleManager against a local content server and checks where each archive comes from:
 * memory, the cache, a download or the packaged copy in the data folder. Most tests build a
 * Content, publish it with its manifest under Android/1.0.3, point a ContentHarness at the server
 * and step frames until a callback comes. Results are read from the job's lists, the recorded
 * events, the log and the requests the server saw. The manifest has to arrive before a job can do
 * anything, so tests that stop or slow the server fetch it first.
 */
#include "game/content/AssetBundleManager.h"

#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "LoadingOverlayFixture.h"
#include "engine/Log.h"
#include "engine/content/ContentCache.h"
#include "game/content/AssetBundlesUtility.h"
#include "game/content/LoadingBar.h"
#include "game/content/Operation_LoadAssetBundle.h"

using namespace contenttest;
using engine::LogCapture;
using engine::LogLevel;

namespace {

const std::string kScript = R"({"id": "bk0_ch1", "commandBlocks": []})";
// The order in which a job for the chapter works: the archive asked for, then its dependencies as
// the manifest lists them.
const std::vector<std::string> kChapterJob{"book/bk0_ch1", "shared/characters", "shared/bg"};

// A chapter that depends on two shared archives.
Content chapterContent() {
    Content content;
    content.Add("shared/characters", pack({{"mira.figure.json", R"({"id": "mira"})"}}));
    content.Add("shared/bg", pack({{"bg/park.png", "park"}}));
    // The last argument names the dependencies. They reach the manager through the published
    // manifest, not through the archive itself.
    content.Add("book/bk0_ch1", pack({{"bk0_ch1.json", kScript}}), {"shared/characters", "shared/bg"});
    return content;
}

// An archive that failed leaves a null in the job's list. Writing it as (none) keeps the positions
// in line with the names the job was given.
std::vector<std::string> namesOf(const AssetBundleManager::Archives& archives) {
    std::vector<std::string> names;
    for (auto& archive : archives)
        names.push_back(archive ? archive->Name() : "(none)");
    return names;
}

// Runs a job for the archive to its end; nullptr when the manifest was unavailable.
std::shared_ptr<LoadBundleJob> loadJob(ContentHarness& env, const std::string& name) {
    // A separate flag marks the end, because a null job is a valid answer and could not be told
    // from a callback that has not come yet.
    bool called = false;
    std::shared_ptr<LoadBundleJob> finished;
    AssetBundleManager::LoadAssetBundleWithAllDependencies(name,
                                                           [&](const std::shared_ptr<LoadBundleJob>& job) {
                                                               called = true;
                                                               finished = job;
                                                           });
    // EXPECT and not ASSERT, since the ASSERT macros of GoogleTest return without a value and only
    // fit void functions.
    EXPECT_TRUE(env.StepUntil([&] { return called; }));
    return finished;
}

std::int64_t downloadSize(ContentHarness& env, const std::string& name) {
    std::optional<std::int64_t> size;
    AssetBundleManager::GetAssetBundleDownloadSize(name, [&](std::int64_t bytes) { size = bytes; });
    EXPECT_TRUE(env.StepUntil([&] { return size.has_value(); }));
    // The manager itself reports -1 for an unknown size, so -2 stands for a callback that never
    // came.
    return size.value_or(-2);
}

// Builds the line the server records for a GET, so that the expected lists need only the part
// after the version folder.
std::string get(const std::string& path) {
    return "GET /vantrel2bundle/Android/1.0.3/" + path;
}

}  // namespace

TEST(AssetBundleManager, UrlsAndFoldersAreBuiltFromTheSettings) {
    // No server is started here: the test only builds names and paths and loads nothing.
    ContentHarness env("http://content.test/vantrel2bundle/");
    EXPECT_EQ(AssetBundleManager::GetManifestURL(), "http://content.test/vantrel2bundle/Android/1.0.3/1.0.3");
    EXPECT_EQ(AssetBundleManager::GetBundleURL("book/bk0_ch1"),
              "http://content.test/vantrel2bundle/Android/1.0.3/book/bk0_ch1");
    // A setting written without its closing slash.
    engine::Settings::Current().Set("ASSETBUNDLE_SERVER_URL", "http://content.test/vantrel2bundle");
    // Both spellings must give the same URL. The cache is keyed by URL and hash, so a differing
    // URL would miss archives stored before.
    EXPECT_EQ(AssetBundleManager::GetManifestURL(), "http://content.test/vantrel2bundle/Android/1.0.3/1.0.3");
    EXPECT_EQ(AssetBundleManager::GetLocalBundlePath("book/bk0_ch1"),
              (env.DataFolder() / "book/bk0_ch1").string());
    using engine::RuntimePlatform;
    const std::pair<RuntimePlatform, const char*> folders[] = {
        {RuntimePlatform::Android, "Android"},           {RuntimePlatform::IOS, "IOS"},
        {RuntimePlatform::WebPlayer, "WebGL"},           {RuntimePlatform::OSXStandalone, "OSX"},
        {RuntimePlatform::WindowsStandalone, "Windows"}, {RuntimePlatform::LinuxStandalone, ""}};
    // The same mapping is offered in two places, and both have to give the same folder, because it
    // becomes part of every archive's URL.
    for (auto [platform, folder] : folders) {
        EXPECT_EQ(AssetBundleManager::GetPlatformForAssetBundles(platform), folder);
        EXPECT_EQ(AssetBundles::Utility::GetPlatformForAssetBundles(platform), folder);
    }
    EXPECT_STREQ(AssetBundles::Utility::AssetBundlesOutputPath, "AssetBundles");
    // The setting is spelled iOS while the folder is IOS; the name returned is that of the folder.
    engine::Settings::Current().Set("PLATFORM", "iOS");
    EXPECT_EQ(AssetBundleManager::GetPlatformName(), "IOS");
}

TEST(AssetBundleManager, AJobLoadsTheChapterThenItsDependenciesAndASecondJobMakesNoRequest) {
    ContentServer server;
    server.Start();
    const Content content = chapterContent();
    content.Publish(server, "Android/1.0.3");
    // Made after the server has started, because it takes the server's address.
    ContentHarness env(server.BaseUrl());
    LogCapture log;
    AssetBundleManager& manager = *AssetBundleManager::Instance();
    // Attached before the first job, so that the record begins with its job start event.
    JobEvents events(manager);

    std::shared_ptr<LoadBundleJob> job = loadJob(env, "book/bk0_ch1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->bundleNames, kChapterJob);
    EXPECT_EQ(job->loadedBundleNames, kChapterJob);
    EXPECT_TRUE(job->errorBundleNames.empty());
    EXPECT_EQ(namesOf(job->loadedBundles), kChapterJob);
    // Each archive is loaded before the next one starts: the job works through its list one at a
    // time, not side by side.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"job start 3", "start book/bk0_ch1", "loaded book/bk0_ch1",
                                        "start shared/characters", "loaded shared/characters",
                                        "start shared/bg", "loaded shared/bg", "job finish"}));
    // The manifest is asked for once, ahead of the archives, and each archive takes a single
    // request.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{get("1.0.3"), get("book/bk0_ch1"),
                                                           get("shared/characters"), get("shared/bg")}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, server.BaseUrl() + "Android/1.0.3/1.0.3"));
    EXPECT_EQ(job->loadedBundles[0]->LoadAsset("bk0_ch1.json")->bytes, kScript);

    // Everything is loaded now: the second job runs to its end at once, with its events and no request.
    events.lines.clear();
    Operation_LoadAssetBundle operation("book/bk0_ch1");
    // No frame is stepped between making the operation and asking it, so the whole job has to end
    // within these calls.
    EXPECT_FALSE(operation.KeepWaiting());
    EXPECT_TRUE(operation.apiSuccess);
    ASSERT_TRUE(operation.loadedBundle);
    EXPECT_EQ(namesOf(*operation.loadedBundle), kChapterJob);
    // The very same object as in the first job: an archive that is already loaded is shared, not
    // opened again.
    EXPECT_EQ(operation.mainBundle(), job->loadedBundles[0]);
    // One job start, a start and a loaded event for each of the three archives, and one job
    // finish: 1 + 3 * 2 + 1 = 8.
    EXPECT_EQ(events.lines.size(), 8u);
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST(AssetBundleManager, UnloadedArchivesComeBackFromTheCacheWithoutADownload) {
    ContentServer server;
    server.Start();
    const Content content = chapterContent();
    content.Publish(server, "Android/1.0.3");
    ContentHarness env(server.BaseUrl());
    AssetBundleManager& manager = *AssetBundleManager::Instance();

    std::shared_ptr<LoadBundleJob> first = loadJob(env, "book/bk0_ch1");
    ASSERT_TRUE(first);
    // Taken now so that the check after the unload can show that an asset outlives the archive it
    // came from.
    engine::ContentAssetRef script = first->loadedBundles[0]->LoadAsset("bk0_ch1.json");
    AssetBundleManager::UnloadBundles(first->loadedBundles);
    for (auto& name : kChapterJob)
        EXPECT_FALSE(manager.BundleLoaded(name)) << name;
    EXPECT_EQ(script->bytes, kScript);  // taken before the unload, still alive

    const std::size_t requestsBefore = server.Requests().size();
    std::shared_ptr<LoadBundleJob> again = loadJob(env, "book/bk0_ch1");
    ASSERT_TRUE(again);
    EXPECT_EQ(namesOf(again->loadedBundles), kChapterJob);
    // A different object proves that the archive was opened again and the unloaded one was not
    // handed out a second time.
    EXPECT_NE(again->loadedBundles[0], first->loadedBundles[0]);
    EXPECT_EQ(server.Requests().size(), requestsBefore);
    // The result lists the names that the cache lacks, so an empty one means that all three are
    // stored.
    EXPECT_TRUE(manager.CheckIfCached(kChapterJob).empty());
}

TEST(AssetBundleManager, DownloadSizesCountWhatIsNotCachedYet) {
    ContentServer server;
    server.Start();
    Content content;
    content.Add("shared/music", packOfSize("music/theme.ogg", 524288));
    content.Add("book/bk1_ch1", packOfSize("bk1_ch1.json", 1048576), {"shared/music"});
    content.Add("book/bk1_ch2", pack({{"bk1_ch2.json", kScript}}), {"shared/gone"});
    content.Add("shared/gone", pack({{"gone.png", "x"}}));
    content.Publish(server, "Android/1.0.3");
    // The archive stays in the manifest as a dependency but is gone from the server, so asking for
    // its size gets a 404.
    server.Remove("Android/1.0.3/shared/gone");
    ContentHarness env(server.BaseUrl());

    // The chapter and its dependency together: 1048576 + 524288 = 1572864 bytes.
    EXPECT_EQ(downloadSize(env, "book/bk1_ch1"), 1572864);
    // Sizes are asked for with HEAD, which brings back the length without the content.
    EXPECT_EQ(server.Requests().back(), "HEAD /vantrel2bundle/Android/1.0.3/shared/music");
    // Loading puts both archives into the cache, which is what brings the size down to 0 below.
    ASSERT_TRUE(loadJob(env, "book/bk1_ch1"));
    const std::size_t requestsBefore = server.Requests().size();
    EXPECT_EQ(downloadSize(env, "book/bk1_ch1"), 0);
    EXPECT_EQ(server.Requests().size(), requestsBefore);  // nothing left to ask about

    // A size that cannot be told counts as -1 in the total, with the reason in the log.
    LogCapture log;
    // Taken from the packed bytes. With -1 added for the missing archive, a chapter of 200 bytes
    // would be reported as 199.
    const std::int64_t chapter = static_cast<std::int64_t>(content.archives.at("book/bk1_ch2").size());
    EXPECT_EQ(downloadSize(env, "book/bk1_ch2"), chapter - 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error While Getting Length: HTTP/1.1 404 Not Found"));
}

TEST(AssetBundleManager, WithTheServerDownThePackagedCopyIsUsed) {
    ContentServer server;
    server.Start();
    const Content content = chapterContent();
    content.Publish(server, "Android/1.0.3");
    ContentHarness env(server.BaseUrl());
    AssetBundleManager& manager = *AssetBundleManager::Instance();
    bool manifestCame = false;
    // The manifest is fetched while the server still runs. Without it the job would end with a
    // null result and never get as far as the packaged copies.
    manager.GetAssetBundleManifest([&](const auto& manifest) { manifestCame = manifest != nullptr; });
    ASSERT_TRUE(env.StepUntil([&] { return manifestCame; }));

    content.Install(env.DataFolder(), kChapterJob);
    server.Stop();
    // Started after the manifest has come, so that the count of warnings and errors covers the job
    // alone.
    LogCapture log;
    JobEvents events(manager);
    std::shared_ptr<LoadBundleJob> job = loadJob(env, "book/bk0_ch1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->loadedBundleNames, kChapterJob);
    EXPECT_TRUE(job->errorBundleNames.empty());
    EXPECT_EQ(job->loadedBundles[1]->LoadAsset("mira.figure.json")->bytes, R"({"id": "mira"})");
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);  // the fallback is silent
    // The packaged copy must not be entered in the cache as if it had been downloaded from this
    // URL.
    EXPECT_FALSE(engine::ContentCache::Contains(AssetBundleManager::GetBundleURL("book/bk0_ch1"),
                                                content.manifest.GetAssetBundleHash("book/bk0_ch1")));
}

TEST(AssetBundleManager, DownloadsThatDoNotMatchTheirHashAreNeitherUsedNorCached) {
    ContentServer server;
    server.Start();
    const Content content = chapterContent();
    content.Publish(server, "Android/1.0.3");
    std::string tampered = content.archives.at("shared/bg");
    // One letter is replaced in place. The length stays the same, so the hash is what gives the
    // change away.
    tampered[tampered.find("park")] = 'b';  // still a well-formed archive
    server.Put("Android/1.0.3/shared/bg", tampered);
    ContentHarness env(server.BaseUrl());
    // A cache file under the chapter's name that is not an archive at all.
    const std::string chapterUrl = server.BaseUrl() + "Android/1.0.3/book/bk0_ch1";
    // Stored under the right URL and hash, so the cache finds the file and the fault shows only
    // when it is opened.
    ASSERT_TRUE(
        engine::ContentCache::Store(chapterUrl, content.manifest.GetAssetBundleHash("book/bk0_ch1"), "junk"));
    // Only the background gets a packaged copy. The chapter has none, so it can recover only
    // through a new download.
    content.Install(env.DataFolder(), {"shared/bg"});

    LogCapture log;
    std::shared_ptr<LoadBundleJob> job = loadJob(env, "book/bk0_ch1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->loadedBundleNames, kChapterJob);  // the background from the packaged copy
    EXPECT_EQ(job->loadedBundles[2]->LoadAsset("bg/park.png")->bytes, "park");
    EXPECT_TRUE(log.ContainsSubstring(
        LogLevel::Warning, "Archive 'shared/bg' from the content server does not match its version hash"));
    // A rejected download that was stored all the same would be met again at the next load.
    EXPECT_FALSE(engine::ContentCache::Contains(server.BaseUrl() + "Android/1.0.3/shared/bg",
                                                content.manifest.GetAssetBundleHash("shared/bg")));
    // The broken cache file was deleted, downloaded again and replaced.
    EXPECT_TRUE(
        log.ContainsSubstring(LogLevel::Warning,
                              "the copy of 'book/bk0_ch1' fails to open (it does not match its version); "
                              "it is downloaded again"));
    EXPECT_EQ(engine::ContentCache::Read(chapterUrl, content.manifest.GetAssetBundleHash("book/bk0_ch1")),
              content.archives.at("book/bk0_ch1"));
}

TEST(AssetBundleManager, WithoutAManifestJobsAndSizesReportNothing) {
    ContentServer server;
    server.Start();
    Content content = chapterContent();
    content.Publish(server, "Android/1.0.3");
    // The archives stay on the server, so whatever fails below fails for want of the manifest.
    server.Remove("Android/1.0.3/1.0.3");
    ContentHarness env(server.BaseUrl());
    LogCapture log;

    bool called = false;
    // Starts as a real job, so that the null checked below can only have come from the callback.
    std::shared_ptr<LoadBundleJob> job = std::make_shared<LoadBundleJob>();
    AssetBundleManager::LoadAssetBundleWithAllDependencies("book/bk0_ch1", [&](const auto& finished) {
        called = true;
        job = finished;
    });
    ASSERT_TRUE(env.StepUntil([&] { return called; }));
    EXPECT_EQ(job, nullptr);
    // Without a manifest the whole size is unknown, reported with the same -1 as a single archive
    // of unknown size.
    EXPECT_EQ(downloadSize(env, "book/bk0_ch1"), -1);

    Operation_LoadAssetBundle operation("book/bk0_ch1");
    ASSERT_TRUE(env.StepUntil([&] { return !operation.KeepWaiting(); }));
    EXPECT_FALSE(operation.apiSuccess);
    // No list at all, unlike a job with failed archives, which still hands over a list with gaps
    // in it.
    EXPECT_FALSE(operation.loadedBundle);
    EXPECT_EQ(operation.mainBundle(), nullptr);
    AssetBundleManager::UnloadBundles(operation.loadedBundle);  // nothing to unload
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Content archive 'book/bk0_ch1' did not load"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Main archive: none, archives that failed: 0"));
    // The server was asked each time: a later call tries again.
    EXPECT_EQ(server.Requests(), std::vector<std::string>(3, get("1.0.3")));
}

TEST(AssetBundleManager, AnArchiveThatNothingProvidesFailsTheJobAndTheOperation) {
    ContentServer server;
    server.Start();
    const Content content = chapterContent();
    content.Publish(server, "Android/1.0.3");
    // Still named by the manifest and not installed locally, so neither the server nor the data
    // folder can supply it.
    server.Remove("Android/1.0.3/shared/characters");
    ContentHarness env(server.BaseUrl());
    LogCapture log;
    JobEvents events(*AssetBundleManager::Instance());

    Operation_LoadAssetBundle operation("book/bk0_ch1");
    ASSERT_TRUE(env.StepUntil([&] { return !operation.KeepWaiting(); }));
    EXPECT_FALSE(operation.apiSuccess);
    ASSERT_TRUE(operation.loadedBundle);
    // The failed archive keeps its place as a null entry, and the other two stay usable even
    // though apiSuccess is false.
    EXPECT_EQ(namesOf(*operation.loadedBundle),
              (std::vector<std::string>{"book/bk0_ch1", "(none)", "shared/bg"}));
    // The job error comes right after the archive's own error, but the job goes on with the next
    // archive and still ends with job finish. A listener waiting for the end therefore gets it
    // either way.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"job start 3", "start book/bk0_ch1", "loaded book/bk0_ch1",
                                        "start shared/characters", "error shared/characters", "job error",
                                        "start shared/bg", "loaded shared/bg", "job finish"}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Main archive: 'book/bk0_ch1', archives that failed: 1"));

    // A name that could act as a path is never asked for, on the server or on disk.
    const std::size_t requestsBefore = server.Requests().size();
    std::shared_ptr<LoadBundleJob> hostile = loadJob(env, "../../etc/passwd");
    // The manifest is at hand here, so the refused name gives a job with an entry in its error
    // list, not a null result.
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->errorBundleNames, (std::vector<std::string>{"../../etc/passwd"}));
    EXPECT_EQ(server.Requests().size(), requestsBefore);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "'../../etc/passwd' is not an archive name; it is not loaded"));
}

TEST(AssetBundleManager, ASlowDownloadFillsTheLoadingBarFrameByFrame) {
    ContentServer server;
    server.Start();
    Content content;
    content.Add("book/bk2_ch1", packOfSize("bk2_ch1.json", 1 << 20));
    content.Publish(server, "Android/1.0.3");
    ContentHarness env(server.BaseUrl());
    LoadingBar* bar = BuildTestLoadingOverlay(env.h.engine());
    // The overlay starts with the next frame, so one is stepped before the bar is shown.
    env.h.Step();
    LoadingBar::ShowBar();
    AssetBundleManager& manager = *AssetBundleManager::Instance();
    bool manifestCame = false;
    manager.GetAssetBundleManifest([&](const auto& manifest) { manifestCame = manifest != nullptr; });
    ASSERT_TRUE(env.StepUntil([&] { return manifestCame; }));

    // Set only after the manifest has come, so that just the archive is slowed. Its 1 MiB in
    // pieces of 64 KiB makes 16 pieces.
    server.Throttle(64 << 10);
    JobEvents events(manager);
    std::vector<float> fills;
    bool called = false;
    AssetBundleManager::LoadAssetBundleWithAllDependencies("book/bk2_ch1",
                                                           [&](const auto&) { called = true; });
    ASSERT_TRUE(env.StepUntil([&] {
        // Each check lets the server send more; the download would stand still without it.
        server.Release();
        // Keeps a fill only when it has changed and only while the bar shows, so neither idle
        // frames nor the hidden bar add entries.
        if (bar->ShowingBar() && (fills.empty() || bar->BarFill->FillAmount() != fills.back()))
            fills.push_back(bar->BarFill->FillAmount());
        return called;
    }));
    EXPECT_EQ(events.lines.back(), "job finish");
    float last = 0;
    // Progress may repeat but never fall, and it stays below 1: the end is told by the finish
    // event, not by a full value.
    for (auto& [name, progress] : events.progress) {
        EXPECT_EQ(name, "book/bk2_ch1");
        EXPECT_GE(progress, last);
        EXPECT_LT(progress, 1.0f);
        last = progress;
    }
    // The bar rose with the download, step by step, and went down when the job finished. The client's
    // thread may take several released chunks at once on a busy machine, so fewer steps than chunks.
    ASSERT_GE(fills.size(), 4u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_GT(fills.back(), 0.8f);
    // Compared exactly, since the bar shows the reported progress unchanged.
    EXPECT_EQ(fills.back(), last);
    EXPECT_FALSE(bar->ShowingBar());
    EXPECT_EQ(bar->DoneCount(), 1);
}

TEST(AssetBundleManager, DependencyCyclesAndUnknownNamesEndTheJobWithEachArchiveFetchedOnce) {
    ContentServer server;
    server.Start();
    Content content;
    // This archive and the next depend on each other, so a walk that did not remember the names it
    // had seen would never end.
    content.Add("shared/a", pack({{"a.json", "{}"}}), {"shared/b"});
    content.Add("shared/b", pack({{"b.json", "{}"}}), {"shared/a"});
    // shared/missing is never published, and both halves of the cycle are listed directly as well.
    content.Add("book/c", pack({{"c.json", "{}"}}), {"shared/b", "shared/missing", "shared/a"});
    content.Publish(server, "Android/1.0.3");
    ContentHarness env(server.BaseUrl());
    LogCapture log;

    std::shared_ptr<LoadBundleJob> cycle = loadJob(env, "shared/a");
    ASSERT_TRUE(cycle);
    // The walk from shared/a reaches shared/b, which leads back to shared/a; that name is already
    // in the job and is not added twice.
    EXPECT_EQ(cycle->loadedBundleNames, (std::vector<std::string>{"shared/a", "shared/b"}));
    EXPECT_TRUE(cycle->errorBundleNames.empty());

    // Both halves of the cycle are still loaded from the first job, so this one needs only its own
    // archive from the server.
    std::shared_ptr<LoadBundleJob> mixed = loadJob(env, "book/c");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->errorBundleNames, (std::vector<std::string>{"shared/missing"}));
    EXPECT_EQ(namesOf(mixed->loadedBundles),
              (std::vector<std::string>{"book/c", "shared/b", "(none)", "shared/a"}));
    // Each archive was fetched once, though the cycle names each again.
    std::map<std::string, int> fetched;
    for (const std::string& request : server.Requests())
        ++fetched[request];
    // The manifest's line is compared with its own count, which leaves it out of the check; the
    // limit of one request is for the archives.
    for (const auto& [request, count] : fetched)
        EXPECT_EQ(count, request == get("1.0.3") ? count : 1) << request;
}
