/*
 * Covers packing named entries into an archive, opening it from bytes or from a file, and reading
 * entries back whole or through requests that are polled. Archives are built in memory with the
 * writer, and some are then altered byte by byte to check that bad names, damaged content and
 * truncated data end in a null result or a warning instead of wrong data. An asset loaded through
 * the table is shared and outlives Unload, whereas loads after Unload, or still pending at that
 * point, fail.
 */
#include "engine/content/ContentArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/AssetName.h"

using namespace engine;

namespace {

std::string pack(const std::vector<std::pair<std::string, std::string>>& entries) {
    ArchiveWriter writer;
    for (auto& [name, bytes] : entries)
        writer.Add(name, bytes);
    std::string error;
    auto bytes = writer.Finish(error);
    // EXPECT lets the test go on after a failed Finish, so the function then returns an empty
    // string and the caller's own checks fail as well.
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// Rewrites every occurrence of `from` with `to` (same length), names in the local and central headers.
std::string patched(std::string bytes, std::string_view from, std::string_view to) {
    // Equal lengths matter because the archive stores offsets and sizes: a longer or shorter name
    // would shift everything behind it.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);
    return bytes;
}

}  // namespace

TEST(ContentArchive, SameEntriesGiveTheSameBytesAndReadBackByName) {
    // The explicit length of 6 keeps the zero byte and the one after it; without it the string
    // would end after "PNG".
    const std::vector<std::pair<std::string, std::string>> entries{
        {"bk0_ch1.json", R"({"commandBlocks": []})"}, {"bg/park.png", std::string("\x89PNG\0\1", 6)}};
    const std::string first = pack(entries);
    EXPECT_EQ(first, pack(entries));

    std::string error;
    auto archive = ContentArchive::FromBytes(first, "book/bk0_ch1", error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"bk0_ch1.json", "bg/park.png"}));
    // The name is given without its extension and Find returns the full entry name for an
    // extension that exists, or nullopt when none does.
    EXPECT_EQ(archive->Find("bg/park", {".png"}), "bg/park.png");
    EXPECT_EQ(archive->Find("bg/park", {".ogg", ".wav"}), std::nullopt);
    ContentAssetRef png = archive->LoadAsset("bg/park.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->bytes, entries[1].second);
    // The padding is spare capacity behind the content, not part of its size, so comparing the
    // bytes above is unaffected.
    EXPECT_GE(png->bytes.capacity(), png->bytes.size() + kContentAssetPadding);
    EXPECT_EQ(archive->LoadAsset("bg/park.png"), png);  // read once, then shared
    // A single reader's copy, read without the table.
    std::optional<std::string> script = archive->ReadEntry("bk0_ch1.json");
    ASSERT_TRUE(script);
    EXPECT_EQ(*script, entries[0].second);
    EXPECT_GE(script->capacity(), script->size() + kContentAssetPadding);
    EXPECT_EQ(archive->ReadEntry("bg/park.png"), entries[1].second);

    // Unloading keeps what was taken; the archive itself yields nothing more.
    archive->Unload();
    EXPECT_FALSE(archive->Loaded());
    EXPECT_EQ(png->bytes, entries[1].second);
    LogCapture log;
    EXPECT_EQ(archive->LoadAsset("bk0_ch1.json"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "is unloaded"));

    auto empty = ContentArchive::FromBytes(pack({}), "empty", error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->EntryNames().empty());
}

TEST(ContentArchive, RefusesEntriesThatAreNotAssetNames) {
    // The names packed here are acceptable ones, each as long as the bad name that replaces it: 9
    // characters for "../up.png" and 13 for "/etc/evil.png".
    const std::string good = pack({{"aa/up.png", "x"}, {"xetc/evil.png", "y"}, {"ok.png", "z"}});
    const std::string bytes =
        patched(patched(good, "aa/up.png", "../up.png"), "xetc/evil.png", "/etc/evil.png");
    std::string error;
    LogCapture log;
    auto archive = ContentArchive::FromBytes(bytes, "hostile", error);
    // A bad name costs the archive that one entry; the rest still opens and stays readable.
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"ok.png"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Archive 'hostile': entry '../up.png' is not an asset name; it is refused"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Archive 'hostile': entry '/etc/evil.png' is not an asset name; it is refused"));

    using namespace std::string_view_literals;
    // The sv suffix takes the length from the literal, so "a\0b" is tested as three characters
    // instead of being cut at the zero.
    for (std::string_view name : {""sv, "/abs"sv, "a//b"sv, "a/./b"sv, "a\\b"sv, ".."sv, "a/.."sv, "a\0b"sv})
        EXPECT_FALSE(IsSafeAssetName(name)) << name;
    // Dots are refused when they make up a whole path segment, so "..x" passes while ".." does
    // not.
    for (std::string_view name : {"bg/harbour_dusk", "book/bk0_ch1", "a.b.json", "..x"})
        EXPECT_TRUE(IsSafeAssetName(name)) << name;
}

TEST(ContentArchive, DamagedBytesAreReportedNotTrusted) {
    const std::string payload(5000, 'p');
    const std::string good = pack({{"script.json", payload}});
    std::string error;

    // A flipped byte inside the entry fails its checksum when read.
    std::string flipped = good;
    // This works because the entry is stored uncompressed, so the payload appears in the archive
    // as it is. Opening does not check the content, which is why FromBytes still succeeds below.
    flipped[flipped.find(payload) + 100] = 'q';
    auto archive = ContentArchive::FromBytes(flipped, "flipped", error);
    ASSERT_TRUE(archive) << error;
    LogCapture log;
    EXPECT_EQ(archive->LoadAsset("script.json"), nullptr);
    EXPECT_TRUE(
        log.ContainsSubstring(LogLevel::Warning, "Archive 'flipped': entry 'script.json' is damaged"));

    // The closing record of a zip file, which leads a reader to the entry list, sits at the end,
    // so losing the last 10 bytes makes the whole archive unreadable.
    EXPECT_EQ(ContentArchive::FromBytes(good.substr(0, good.size() - 10), "cut", error), nullptr);
    EXPECT_NE(error.find("not a content archive"), std::string::npos);
    EXPECT_EQ(ContentArchive::FromBytes("<html>404</html>", "page", error), nullptr);
    EXPECT_EQ(ContentArchive::FromBytes("", "nothing", error), nullptr);
}

TEST(ContentArchive, RequestsWorkInSlicesAndReportProgress) {
    // Three full megabytes and 17 bytes, so that working a megabyte at a time takes a fourth,
    // short slice.
    const std::string big(3 * (1 << 20) + 17, 'b');
    const std::string bytes = pack({{"big.json", big}, {"small.json", "{}"}});
    const auto path = std::filesystem::path(testing::TempDir()) / "velorath_slices.zip";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the request opens it.
    std::ofstream(path, std::ios::binary) << bytes;

    auto open = ArchiveOpenRequest::FromFile(path.string(), "sliced");
    std::vector<float> progress;
    // KeepWaiting does the work, one slice a call, so a request nobody polls does not advance. The
    // fourth call finishes and returns false, leaving three progress values between 0 and 1.
    while (open->KeepWaiting())
        progress.push_back(open->Progress());
    ASSERT_TRUE(open->Archive()) << open->Error();
    EXPECT_EQ(progress.size(), 3u);  // four slices of a megabyte, the last one opens it
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress.back(), 1.0f);
    EXPECT_EQ(open->Progress(), 1.0f);

    auto load = open->Archive()->LoadAssetAsync("big.json");
    int polls = 0;
    while (load->KeepWaiting())
        ++polls;
    // The load is sliced like the opening: three calls ask for more and the fourth completes it.
    EXPECT_EQ(polls, 3);
    ASSERT_TRUE(load->Asset());
    EXPECT_EQ(load->Asset()->bytes, big);

    // Unloading while a load is under way fails the load and leaves nothing dangling.
    auto pending = open->Archive()->LoadAssetAsync("small.json");
    auto again = open->Archive()->LoadAssetAsync("big.json");
    EXPECT_TRUE(again->IsDone());  // taken already
    open->Archive()->Unload();
    // The first poll after Unload ends the request with an error instead of waiting on an archive
    // that has no data.
    EXPECT_FALSE(pending->KeepWaiting());
    EXPECT_EQ(pending->Asset(), nullptr);
    EXPECT_NE(pending->Error().find("unloaded"), std::string::npos);

    // A file that does not exist still gives a request object; the failure shows at the first
    // poll, through a null archive and the error text.
    auto missing = ArchiveOpenRequest::FromFile((path.string() + ".none"), "none");
    EXPECT_FALSE(missing->KeepWaiting());
    EXPECT_EQ(missing->Archive(), nullptr);
    EXPECT_NE(missing->Error().find("cannot open"), std::string::npos);
    std::filesystem::remove(path);
}
