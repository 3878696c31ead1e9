// Archives built byte by byte, so that each header field can lie: sizes, offsets, counts and names that
// no writer would produce.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/content/ContentArchive.h"

using namespace engine;

namespace {

// Appends the low 16 bits with the low byte first, the byte order of ZIP fields: 0x4b50 goes out
// as 50 4b. Higher bits are dropped.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

// Low half first, so that 0x04034b50 lands in the archive as 50 4b 03 04, the bytes "PK\3\4".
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
    z_stream z{};
    // The negative window size asks zlib for bare deflate data without its own header and trailer,
    // which is how a ZIP entry holds it.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper limit for this stream's settings, so one deflate call with
    // Z_FINISH has room to finish. The string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// What build() writes for one entry. Method, CRC and size are copied into the headers unchecked,
// so a test lies by setting them; the stored size is always taken from the bytes themselves.
struct RawEntry {
    std::string name;
    std::string stored;  // the bytes as they sit in the archive
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // the size it claims once read
};

RawEntry storedEntry(std::string name, std::string bytes) {
    RawEntry e{std::move(name), std::move(bytes)};
    // Computed from the member, because the parameter has already been moved from.
    e.crc = crcOf(e.stored);
    e.size = static_cast<std::uint32_t>(e.stored.size());
    return e;
}

// An inflating entry that claims `claimed` bytes and inflates to `plain`.
RawEntry deflatedEntry(std::string name, const std::string& plain, std::uint32_t claimed) {
    // Method 8 is deflate. The CRC is that of the whole plain text, so the claimed size is the
    // only field that can be wrong.
    RawEntry e{std::move(name), deflated(plain), 8, crcOf(plain), claimed};
    return e;
}

// Overrides for the end record. A field left empty makes build() write the true value.
struct Lies {
    std::optional<std::uint16_t> count;      // entries the end record claims
    std::optional<std::uint32_t> dirOffset;  // where the end record says the directory starts
};

// Lays out a ZIP archive: header, name and data of each entry, then the directory, then the end
// record. The directory grows in its own string, since it needs each entry's offset but has to
// follow all the data.
std::string build(const std::vector<RawEntry>& entries, Lies lies = {}) {
    std::string out, directory;
    for (const RawEntry& e : entries) {
        // Taken before the local header is written, so the directory points at the header and not
        // at the data behind it.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The 26 bytes that a local header and a directory record have in common. Writing both
        // through one function keeps them in agreement, so a lying entry tells the same lie in
        // both places.
        auto fields = [&](std::string& h) {
            put16(h, 20);
            put16(h, 0);
            put16(h, e.method);
            put16(h, 0);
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
        // A directory record has one more version field than a local header, ahead of the shared
        // ones.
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
    // The format holds the count twice, for this disk and in total. Both get the same value, so
    // the lie can't be found by comparing them.
    put16(out, lies.count.value_or(static_cast<std::uint16_t>(entries.size())));
    put16(out, lies.count.value_or(static_cast<std::uint16_t>(entries.size())));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, lies.dirOffset.value_or(dirOffset));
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
    // A local header has 30 fixed bytes. With the name "a.png" and ten bytes of data the true
    // directory starts at 45, so offset 30 points into the entry, at its name. The first case
    // drops just the last byte of the end record.
    const std::vector<Case> cases = {
        {"cut before its end record", good.substr(0, good.size() - 1)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"only a local header", good.substr(0, 30)},
        {"a directory past the end", build({storedEntry("a.png", "x")}, {.dirOffset = 0x7ffffff0})},
        {"a directory inside the data", build({storedEntry("a.png", "xxxxxxxxxx")}, {.dirOffset = 30})},
        {"more entries than the directory holds", build({storedEntry("a.png", "x")}, {.count = 65535})},
        {"the same name twice", build({storedEntry("dup.png", "1"), storedEntry("dup.png", "2")})},
        {"an end record alone that claims entries", build({}, {.count = 3})},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ContentArchive::FromBytes(c.bytes, "hostile", error), nullptr) << c.label;
        EXPECT_NE(error.find("not a content archive"), std::string::npos) << c.label << ": " << error;
    }
    // The control: the uncut archive opens, so the cut cases fail because of the cut and not
    // because build() writes something unreadable.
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
    // One flipped bit is enough; size and data stay right, so only the checksum can give this
    // entry away.
    badCrc.crc ^= 1;
    struct Case {
        const char* label;
        RawEntry entry;
        const char* logged;
    };
    // The expected text tells two refusals apart: 0x7ffffff0 is over the asset size limit, whereas
    // 100 and 4096 are within it and prove wrong only against the data, a megabyte and three
    // bytes.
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
        // Starts after the archive is open, so the warning looked for below has to come from the
        // reads.
        LogCapture log;
        EXPECT_EQ(archive->LoadAsset(c.entry.name), nullptr) << c.label;
        EXPECT_EQ(archive->ReadEntry(c.entry.name), std::nullopt) << c.label;
        EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning,
                                          "Archive 'lying': entry '" + c.entry.name + "' " + c.logged))
            << c.label;
        // The honest entry beside it still reads.
        ContentAssetRef ok = archive->LoadAsset("ok.json");
        // Has to be an ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(ok) << c.label;
        EXPECT_EQ(ok->bytes, "{}");
    }
}

TEST(HostileArchive, NamesThatCouldActAsPathsAreRefusedAndTheRestKept) {
    using namespace std::string_literals;
    // Must exist before the archive is opened, because names are refused, with a warning, while
    // opening.
    LogCapture log;
    std::string error;
    // The s suffix keeps all eight characters of the name with the NUL; as a plain literal it
    // would end at "nul".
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
    // One refused name costs only its own entry, and the archive still opens with the rest.
    EXPECT_TRUE(archive->Contains("ok.png"));
    EXPECT_FALSE(archive->Contains("nul"));
    ASSERT_TRUE(archive->LoadAsset("ok.png"));
}
