/*
 * Tests the steps that lead from an archive's content to its copy on disk. Content is hashed to
 * 128 bits, a JSON manifest maps archive names to such hashes and to the archives they depend on,
 * and the cache files bytes under a URL and a hash together. The cache test works on real files
 * and changes state shared by the whole process, namely the current settings and two environment
 * variables, which is why it ends by putting the variables back and deleting its folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Harness.h"
#include "engine/Settings.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentCache.h"
#include "engine/content/Hash128.h"

using namespace engine;

TEST(Hash128, IsTheFirstHalfOfTheSha256) {
    // SHA-256("abc") = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 32 hex digits, the first 16 of the digest's 32 bytes.
    EXPECT_EQ(Hash128::Of("abc").ToString(), "ba7816bf8f01cfea414140de5dae2223");
    // Parse accepts upper case, while ToString writes lower case.
    EXPECT_EQ(Hash128::Parse("BA7816BF8F01CFEA414140DE5DAE2223"), Hash128::Of("abc"));
    EXPECT_TRUE(Hash128{}.IsZero());
    EXPECT_EQ(Hash128{}.ToString(), std::string(32, '0'));
    // Empty, too short, two digits too long, and the right length with letters that are not hex.
    for (std::string_view bad :
         {"", "ba7816bf", "ba7816bf8f01cfea414140de5dae2223aa", "zz7816bf8f01cfea414140de5dae2223"})
        EXPECT_FALSE(Hash128::Parse(bad)) << bad;
}

TEST(AssetBundleManifest, RoundTripsAndRefusesWhatCouldNameAPath) {
    AssetBundleManifest manifest;
    // shared/ui is reached twice, directly and through shared/characters, yet the full dependency
    // list below names it once.
    manifest.Set("book/bk0_ch1", Hash128::Of("chapter"), {"shared/ui", "shared/characters"});
    manifest.Set("shared/characters", Hash128::Of("characters"), {"shared/ui"});
    manifest.Set("shared/ui", Hash128::Of("ui"), {});
    std::string error;
    auto read = AssetBundleManifest::FromJson(manifest.ToJson(), error);
    ASSERT_TRUE(read) << error;
    // Comparing the written text covers every field at once, including those the getters below
    // don't ask for.
    EXPECT_EQ(read->ToJson(), manifest.ToJson());
    EXPECT_EQ(read->GetAllDependencies("book/bk0_ch1"),
              (std::vector<std::string>{"shared/ui", "shared/characters"}));
    EXPECT_EQ(read->GetAssetBundleHash("shared/ui"), Hash128::Of("ui"));
    // An unknown name is no error: it gives a zero hash and no dependencies.
    EXPECT_TRUE(read->GetAssetBundleHash("unknown").IsZero());
    EXPECT_TRUE(read->GetAllDependencies("unknown").empty());

    // A well-formed hash, quotes included, so that the cases using it can fail only for their
    // other fault.
    const std::string hash = "\"" + std::string(32, 'a') + "\"";
    struct Case {
        std::string json;
        std::string error;
    };
    // The messages name the path to the bad value. An archive may not depend on itself, 32 digits
    // without quotes are a number and not a hash, and 100000 nested brackets must end in an error
    // and not exhaust the stack.
    for (const Case& c : std::vector<Case>{
             {"[]", "\"bundles\" must be an object"},
             {"{\"bundles\": {\"../x\": {\"hash\": " + hash + "}}}", "bundles.../x: not an archive name"},
             {"{\"bundles\": {\"a\": {\"hash\": \"12\"}}}", "bundles.a.hash: must be 32 hex digits"},
             {"{\"bundles\": {\"a\": {\"hash\": " + hash + ", \"dependencies\": [\"/etc\"]}}}",
              "bundles.a.dependencies: must be a list of archive names"},
             {"{\"bundles\": {\"a\": {\"hash\": " + hash + ", \"dependencies\": [\"a\"]}}}",
              "bundles.a.dependencies: must be a list of archive names"},
             {"{\"bundles\": ", "invalid JSON"},
             {"{\"bundles\": {\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}}",
              "bundles.a: must be an object"},
             {"{\"bundles\": {\"a\": {\"hash\": 1e999}}}", "invalid JSON"},
             {"{\"bundles\": {\"a\": {\"hash\": 12345678901234567890123456789012}}}",
              "bundles.a.hash: must be 32 hex digits"},
         }) {
        EXPECT_FALSE(AssetBundleManifest::FromJson(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ContentCache, NamesFilesByHashUnderTheUserCacheFolder) {
    Harness h;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto root =
        std::filesystem::path(testing::TempDir()) / ("velorath_cache_" + std::to_string(getpid()));
    Settings settings;
    settings.Set("CONTENT_CACHE_DIR", root.string());
    Settings::SetCurrent(settings);

    // The URL tries to climb out of the cache folder; neither its dots nor its last part may show
    // up in the file's path.
    const std::string url = "http://127.0.0.1:1/vantrel2bundle/Android/1.0.0/../../etc/passwd";
    const Hash128 v1 = Hash128::Of("one"), v2 = Hash128::Of("two");
    const std::filesystem::path path = ContentCache::PathOf(url, v1);
    EXPECT_EQ(path.parent_path(), root / "bundles");
    EXPECT_EQ(path.filename().string().find("passwd"), std::string::npos);
    EXPECT_FALSE(ContentCache::Contains(url, v1));

    ASSERT_TRUE(ContentCache::Store(url, v1, "first"));
    EXPECT_TRUE(ContentCache::Contains(url, v1));
    EXPECT_FALSE(ContentCache::Contains(url, v2));
    EXPECT_EQ(ContentCache::Read(url, v1), "first");
    // Same hash under another URL: the two must stay separate entries, as the checks after the
    // next store show.
    ASSERT_TRUE(ContentCache::Store("http://other/", v1, "other"));
    // A copy half written by a run that stopped while storing is never read, and goes with the next store.
    const std::string halfWritten = ContentCache::PathOf(url, v2) + ".part99999";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the cache looks.
    std::ofstream(halfWritten, std::ios::binary) << "PK\3\4half";
    EXPECT_FALSE(ContentCache::Contains(url, v2));
    // A new version of the same URL replaces the old one; other URLs stay.
    ASSERT_TRUE(ContentCache::Store(url, v2, "second"));
    EXPECT_FALSE(ContentCache::Contains(url, v1));
    EXPECT_EQ(ContentCache::Read(url, v2), "second");
    EXPECT_FALSE(std::filesystem::exists(halfWritten));
    EXPECT_TRUE(ContentCache::Contains("http://other/", v1));
    ContentCache::Remove(url, v2);
    EXPECT_FALSE(ContentCache::Contains(url, v2));

    // Without the setting: $XDG_CACHE_HOME/velorath, and only when it is absolute.
    Settings::SetCurrent(Settings());
    // Copied into strings, since the setenv calls below may invalidate what getenv returned. The
    // xdg pointer is later only compared with null.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string cacheHome = xdg ? xdg : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg-cache", 1);
    EXPECT_EQ(ContentCache::Folder(), "/tmp/xdg-cache/velorath/bundles");
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_CACHE_HOME is passed over in favour of .cache under HOME.
    EXPECT_EQ(ContentCache::Folder(), "/home/someone/.cache/velorath/bundles");
    ::setenv("HOME", home.c_str(), 1);
    // A variable that was not set must be removed again, as an empty one is not the same as none.
    if (xdg)
        ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(root);
}
