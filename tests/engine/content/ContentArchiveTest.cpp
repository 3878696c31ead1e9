/*
 * Checks the archive reader against zip bytes held in memory or in a temporary file. Well-formed
 * input comes from ArchiveWriter through pack(), and some tests then alter or cut those bytes; the
 * later tests assemble the records with build(), where header values can disagree with the data.
 * Broken structure is expected to fail the opening, with a null archive and an error text. A bad
 * name costs only its own entry, while bad content shows up when the entry is read, as an empty
 * result and a logged warning. A LogCapture must therefore exist before the call it observes.
 */
#include "engine/content/ContentArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/AssetName.h"

using namespace engine;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns a string. If Finish fails, the test is marked failed and the caller goes
// on with an empty string.
std::string pack(const std::vector<std::pair<std::string, std::string>>& entries) {
    ArchiveWriter writer;
    for (auto& [name, bytes] : entries)
        writer.Add(name, bytes);
    std::string error;
    auto bytes = writer.Finish(error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// Rewrites every occurrence of `from` with `to` (same length), names in the local and central headers.
std::string patched(std::string bytes, std::string_view from, std::string_view to) {
    // Equal lengths matter because the name lengths and offsets recorded elsewhere in the archive
    // must stay true. The whole buffer is searched, so the text must not also occur in an entry's
    // data.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);
    return bytes;
}

}  // namespace

TEST(ContentArchive, SameEntriesGiveTheSameBytesAndReadBackByName) {
    // The explicit length of 6 keeps the NUL and the byte after it; built from the literal alone,
    // the string would end after "PNG".
    const std::vector<std::pair<std::string, std::string>> entries{
        {"bk0_ch1.json", R"({"commandBlocks": []})"}, {"bg/park.png", std::string("\x89PNG\0\1", 6)}};
    const std::string first = pack(entries);
    // Two separate writers must agree byte for byte, so anything that varies between runs, such as
    // a clock time in a header, would fail here.
    EXPECT_EQ(first, pack(entries));

    std::string error;
    auto archive = ContentArchive::FromBytes(first, "book/bk0_ch1", error);
    ASSERT_TRUE(archive) << error;
    // Names come back in the order they were added, not sorted: "bg/park.png" would sort first.
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"bk0_ch1.json", "bg/park.png"}));
    // Find takes a name without its extension and returns the full entry name for an extension
    // that exists, or nullopt when none does.
    EXPECT_EQ(archive->Find("bg/park", {".png"}), "bg/park.png");
    EXPECT_EQ(archive->Find("bg/park", {".ogg", ".wav"}), std::nullopt);
    ContentAssetRef png = archive->LoadAsset("bg/park.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->bytes, entries[1].second);
    // The bytes must have spare capacity behind them, beyond their size, so the padding never
    // counts as content.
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

    // An archive with no entries is valid and opens, unlike a buffer of no bytes at all, which a
    // later test expects to be refused.
    auto empty = ContentArchive::FromBytes(pack({}), "empty", error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->EntryNames().empty());
}

TEST(ContentArchive, RefusesEntriesThatAreNotAssetNames) {
    // Packing harmless names first and patching them afterwards keeps the test independent of what
    // the writer accepts. Each pair matches in length: "aa/up.png" and "../up.png" are both 9
    // characters.
    const std::string good = pack({{"aa/up.png", "x"}, {"xetc/evil.png", "y"}, {"ok.png", "z"}});
    const std::string bytes =
        patched(patched(good, "aa/up.png", "../up.png"), "xetc/evil.png", "/etc/evil.png");
    std::string error;
    LogCapture log;
    auto archive = ContentArchive::FromBytes(bytes, "hostile", error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"ok.png"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Archive 'hostile': entry '../up.png' is not an asset name; it is refused"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Archive 'hostile': entry '/etc/evil.png' is not an asset name; it is refused"));

    using namespace std::string_view_literals;
    // The sv suffix gives the last name its full length of 3; as a plain C string it would end at
    // the NUL and be tested as "a".
    for (std::string_view name : {""sv, "/abs"sv, "a//b"sv, "a/./b"sv, "a\\b"sv, ".."sv, "a/.."sv, "a\0b"sv})
        EXPECT_FALSE(IsSafeAssetName(name)) << name;
    // Dots are refused only when they make up a whole path segment, so "..x" and "a.b.json" pass.
    for (std::string_view name : {"bg/harbour_dusk", "book/bk0_ch1", "a.b.json", "..x"})
        EXPECT_TRUE(IsSafeAssetName(name)) << name;
}

TEST(ContentArchive, DamagedBytesAreReportedNotTrusted) {
    const std::string payload(5000, 'p');
    const std::string good = pack({{"script.json", payload}});
    std::string error;

    // A flipped byte inside the entry fails its checksum when read.
    std::string flipped = good;
    // Relies on the writer storing this payload uncompressed. Otherwise find would return npos,
    // and adding 100 would wrap round to index 99, changing some unrelated byte. The length stays
    // the same, so the archive still opens and only the read fails.
    flipped[flipped.find(payload) + 100] = 'q';
    auto archive = ContentArchive::FromBytes(flipped, "flipped", error);
    ASSERT_TRUE(archive) << error;
    LogCapture log;
    EXPECT_EQ(archive->LoadAsset("script.json"), nullptr);
    EXPECT_TRUE(
        log.ContainsSubstring(LogLevel::Warning, "Archive 'flipped': entry 'script.json' is damaged"));

    // A zip's end record takes at least 22 bytes, so losing the last ten leaves it incomplete and
    // the directory cannot be located.
    EXPECT_EQ(ContentArchive::FromBytes(good.substr(0, good.size() - 10), "cut", error), nullptr);
    EXPECT_NE(error.find("not a content archive"), std::string::npos);
    EXPECT_EQ(ContentArchive::FromBytes("<html>404</html>", "page", error), nullptr);
    EXPECT_EQ(ContentArchive::FromBytes("", "nothing", error), nullptr);
}

TEST(ContentArchive, RequestsWorkInSlicesAndReportProgress) {
    // The 17 bytes past three megabytes force a fourth slice when this entry is loaded, which is
    // why the load below is polled three times before it finishes.
    const std::string big(3 * (1 << 20) + 17, 'b');
    const std::string bytes = pack({{"big.json", big}, {"small.json", "{}"}});
    const auto path = std::filesystem::path(testing::TempDir()) / "velorath_slices.zip";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the request opens it. Binary mode prevents newline translation.
    std::ofstream(path, std::ios::binary) << bytes;

    auto open = ArchiveOpenRequest::FromFile(path.string(), "sliced");
    std::vector<float> progress;
    // KeepWaiting does the work as well as reporting on it: each call advances one slice and
    // returns false once the request has finished. Progress is therefore sampled only while work
    // remains, which is why the samples stay below 1.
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
    EXPECT_EQ(polls, 3);
    ASSERT_TRUE(load->Asset());
    EXPECT_EQ(load->Asset()->bytes, big);

    // Unloading while a load is under way fails the load and leaves nothing dangling.
    auto pending = open->Archive()->LoadAssetAsync("small.json");
    auto again = open->Archive()->LoadAssetAsync("big.json");
    EXPECT_TRUE(again->IsDone());  // taken already
    open->Archive()->Unload();
    // The first poll after unloading must report the request as finished, or a caller looping on
    // KeepWaiting would never leave its loop.
    EXPECT_FALSE(pending->KeepWaiting());
    EXPECT_EQ(pending->Asset(), nullptr);
    EXPECT_NE(pending->Error().find("unloaded"), std::string::npos);

    auto missing = ArchiveOpenRequest::FromFile((path.string() + ".none"), "none");
    // A file that cannot be opened ends the request by the first poll, with the reason in Error().
    EXPECT_FALSE(missing->KeepWaiting());
    EXPECT_EQ(missing->Archive(), nullptr);
    EXPECT_NE(missing->Error().find("cannot open"), std::string::npos);
    std::filesystem::remove(path);
}

// Archives built byte by byte, so that each header field can lie: sizes, offsets, counts and names that
// no writer would produce.

namespace {

// Writes the low byte first and drops anything above 16 bits. Through put32, 0x04034b50 comes out
// as 50 4b 03 04, the "PK" mark of a local header.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::uint32_t crcOf(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A raw deflate stream of `plain`.
std::string deflated(const std::string& plain) {
    // Zero-initialising leaves the allocator hooks null, which tells zlib to use its own;
    // deflateInit2 reads them.
    z_stream z{};
    // The negative window size asks for raw deflate without zlib's header and trailer, which is
    // the form zip entries hold.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for these settings, so one deflate call with Z_FINISH
    // is enough to complete the stream.
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from the bound to what was produced, since build() records the length of
    // this string as the compressed size.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The checksum and claimed size are written as given and never recomputed, so a test can falsify
// either one. The compressed size has no field, as build() takes it from the length of the stored
// bytes.
struct RawEntry {
    std::string name;
    std::string stored;  // the bytes as they sit in the archive
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // the size it claims once read
};

RawEntry storedEntry(std::string name, std::string bytes) {
    RawEntry e{std::move(name), std::move(bytes)};
    // Reads from the entry because the parameter has already been moved from.
    e.crc = crcOf(e.stored);
    e.size = static_cast<std::uint32_t>(e.stored.size());
    return e;
}

// An inflating entry that claims `claimed` bytes and inflates to `plain`.
RawEntry deflatedEntry(std::string name, const std::string& plain, std::uint32_t claimed) {
    // Method 8 is deflate. Zip checksums cover the inflated bytes, so the sum is taken over the
    // plain text and stays true even when the claimed size does not.
    RawEntry e{std::move(name), deflated(plain), 8, crcOf(plain), claimed};
    return e;
}

// An empty field means the end record gets the true value.
struct Lies {
    std::optional<std::uint16_t> count;      // entries the end record claims
    std::optional<std::uint32_t> dirOffset;  // where the end record says the directory starts
};

// Lays out a zip as local headers with their data, then the central directory, then the end
// record. The directory is gathered in a second string during the same loop, because it must
// follow all the data yet needs each entry's offset.
std::string build(const std::vector<RawEntry>& entries, Lies lies = {}) {
    std::string out, directory;
    for (const RawEntry& e : entries) {
        // Taken before the local header is appended, so it points at the header's signature, as
        // the directory requires.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // These 26 bytes are identical in both kinds of header, so a false size or checksum
        // appears in both places and the two never contradict each other. With its signature a
        // local header is 30 bytes long.
        auto fields = [&](std::string& h) {
            put16(h, 20);
            put16(h, 0);
            put16(h, e.method);
            put16(h, 0);
            // The DOS date packs the day in the low five bits and the month above them: 33 is 1 +
            // (1 << 5), the first of January 1980. Zero would name no real day.
            put16(h, 33);
            put32(h, e.crc);
            put32(h, static_cast<std::uint32_t>(e.stored.size()));
            put32(h, e.size);
            put16(h, static_cast<std::uint32_t>(e.name.size()));
            put16(h, 0);
        };
        put32(out, 0x04034b50);
        fields(out);
        out += e.name;
        out += e.stored;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        fields(directory);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += e.name;
    }
    const auto dirOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The format holds the count twice, for this disk and in total. Both get the same value, so a
    // false count has to be caught against the directory itself.
    put16(out, lies.count.value_or(static_cast<std::uint16_t>(entries.size())));
    put16(out, lies.count.value_or(static_cast<std::uint16_t>(entries.size())));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, lies.dirOffset.value_or(dirOffset));
    // No archive comment follows, so the end record is exactly the last 22 bytes.
    put16(out, 0);
    return out;
}

}  // namespace

TEST(HostileArchive, ArchivesWhoseStructureLiesDoNotOpen) {
    const std::string good = build({storedEntry("bg/park.png", "pixels"), storedEntry("b.json", "{}")});
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Each case breaks one structural fact. For the directory inside the data, the local header
    // takes 30 bytes, the name 5 and the content 10, so the real directory starts at 45; the
    // claimed offset of 30 lands on the name instead. The single-entry directory is 51 bytes long,
    // far too short for 65535 entries.
    const std::vector<Case> cases = {
        {"cut before its end record", good.substr(0, good.size() - 1)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"only a local header", good.substr(0, 30)},
        {"a directory past the end", build({storedEntry("a.png", "x")}, {std::nullopt, 0x7ffffff0})},
        {"a directory inside the data", build({storedEntry("a.png", "xxxxxxxxxx")}, {std::nullopt, 30})},
        {"more entries than the directory holds", build({storedEntry("a.png", "x")}, {65535, std::nullopt})},
        {"the same name twice", build({storedEntry("dup.png", "1"), storedEntry("dup.png", "2")})},
        {"an end record alone that claims entries", build({}, {3, std::nullopt})},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ContentArchive::FromBytes(c.bytes, "hostile", error), nullptr) << c.label;
        EXPECT_NE(error.find("not a content archive"), std::string::npos) << c.label << ": " << error;
    }
    // The untouched archive must open, which shows that the refusals above come from the altered
    // bytes and not from how build() lays things out.
    std::string error;
    auto archive = ContentArchive::FromBytes(good, "good", error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"bg/park.png", "b.json"}));
}

TEST(HostileArchive, EntriesThatLieAboutTheirSizeAreRefusedWhenRead) {
    const std::string zeros(1 << 20, '\0');
    RawEntry longer = storedEntry("long.png", "1234567890");
    longer.size = 5;  // stored, yet it claims fewer bytes than it holds
    RawEntry badCrc = storedEntry("crc.png", "pixels");
    // Flipping one bit guarantees a checksum different from the true one.
    badCrc.crc ^= 1;
    struct Case {
        const char* label;
        RawEntry entry;
        const char* logged;
    };
    // The two-gigabyte case really inflates to one megabyte, so only its claimed size can trigger
    // the limit message. The short case yields 3 bytes where 4096 are promised.
    const std::vector<Case> cases = {
        // A megabyte of zeros squeezed to a kilobyte that says it is a hundred bytes.
        {"inflates past its size", deflatedEntry("bomb.png", zeros, 100), "is damaged"},
        {"claims two gigabytes", deflatedEntry("huge.png", zeros, 0x7ffffff0),
         "is larger than CONTENT_MAX_ASSET_BYTES"},
        {"claims more than it inflates to", deflatedEntry("short.png", "abc", 4096), "is damaged"},
        {"stored with a wrong size", longer, "is damaged"},
        {"a wrong checksum", badCrc, "is damaged"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto archive =
            ContentArchive::FromBytes(build({c.entry, storedEntry("ok.json", "{}")}), "lying", error);
        if (!archive) {
            // Refusing the whole archive is as safe as refusing the entry.
            EXPECT_NE(error.find("not a content archive"), std::string::npos) << c.label << ": " << error;
            continue;
        }
        LogCapture log;
        // Both ways of reading are tried, since LoadAsset goes through the shared table and
        // ReadEntry does not; neither may hand out the bytes.
        EXPECT_EQ(archive->LoadAsset(c.entry.name), nullptr) << c.label;
        EXPECT_EQ(archive->ReadEntry(c.entry.name), std::nullopt) << c.label;
        EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning,
                                          "Archive 'lying': entry '" + c.entry.name + "' " + c.logged))
            << c.label;
        // The honest entry beside it still reads.
        ContentAssetRef ok = archive->LoadAsset("ok.json");
        ASSERT_TRUE(ok) << c.label;
        EXPECT_EQ(ok->bytes, "{}");
    }
}

TEST(HostileArchive, NamesThatCouldActAsPathsAreRefusedAndTheRestKept) {
    using namespace std::string_literals;
    // Names are judged while the archive opens, so the capture has to be in place before
    // FromBytes.
    LogCapture log;
    std::string error;
    auto archive =
        ContentArchive::FromBytes(build({storedEntry("../up.png", "1"), storedEntry("/etc/abs.png", "2"),
                                         storedEntry("a/../b.png", "3"), storedEntry("c:\\win.png", "4"),
                                         storedEntry("nul\0.png"s, "5"), storedEntry("ok.png", "6")}),
                                  "names", error);
    ASSERT_TRUE(archive) << error;
    for (const char* refused : {"../up.png", "/etc/abs.png", "a/../b.png", "c:\\win.png"})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Archive 'names': entry '"s + refused +
                                                        "' is not an asset name; it is refused"))
            << refused;
    // A NUL inside a name never cuts it short into another entry's name.
    for (const std::string& name : archive->EntryNames())
        EXPECT_NE(name, "nul") << name;
    EXPECT_TRUE(archive->Contains("ok.png"));
    EXPECT_FALSE(archive->Contains("nul"));

    // A refused name shows in the log cut short and without its controls, so it cannot forge lines.
    LogCapture hostile;
    // At 5007 characters the name still fits the 16-bit length field, so the header is truthful
    // and only the name is at fault. The log keeps its first 120 characters, "../" and 117 of the
    // x's, before the dots.
    const std::string longName = "../" + std::string(5000, 'x') + ".png";
    // Both entries are refused, yet the archive itself must still open.
    ASSERT_TRUE(ContentArchive::FromBytes(
        build({storedEntry(longName, "1"), storedEntry("../a\nforged.png", "2")}), "long", error))
        << error;
    EXPECT_TRUE(hostile.Contains(LogLevel::Warning, "Archive 'long': entry '../" + std::string(117, 'x') +
                                                        "...' is not an asset name; it is refused"));
    EXPECT_TRUE(hostile.Contains(
        LogLevel::Warning, "Archive 'long': entry '../a?forged.png' is not an asset name; it is refused"));
    ASSERT_TRUE(archive->LoadAsset("ok.png"));
}
