// Font files that are cut short or whose table directory lies: a face either reads or falls back to
// fixed advances with one error line, and text in it still measures and draws.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/FontLibrary.h"

using namespace engine;

namespace {

// Overwrites four bytes with `v`, highest byte first, as font files store numbers: 0x7ffffff0
// becomes 7f ff ff f0. The caller makes sure that `at` + 3 lies within the string.
void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Every record of the table directory given `field` (8: offset, 12: length) set to `value`.
std::string lyingDirectory(std::string font, std::size_t field, std::uint32_t value) {
    // The table count is a 16-bit big-endian number at bytes 4 and 5. The casts to unsigned keep a
    // byte above 0x7f from turning negative before the shift.
    const std::size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    // Records of 16 bytes follow the 12-byte header. The size check stops at the first record that
    // would not fit whole, so put32 stays in bounds.
    for (std::size_t i = 0; i < tables && 12 + 16 * i + 16 <= font.size(); ++i)
        put32(font, 12 + 16 * i + field, value);
    // `font` was taken by value, so the caller's bytes are unchanged and can serve the next case.
    return font;
}

}  // namespace

TEST(DamagedFont, CutOrLyingFontFilesFallBackOrReadAndTextStillLaysOut) {
    const std::string source(FontLibrary::DefaultRegularPath);
    std::ifstream in(source, std::ios::binary);
    if (!in)
        GTEST_SKIP() << "no " << source;
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure the fixed-length cuts below, 1024 bytes at most, really remove something.
    ASSERT_GT(font.size(), 4096u);

    struct Case {
        const char* label;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"its header alone", font.substr(0, 12)},
        {"its table directory alone", font.substr(0, 12 + 16 * 4)},
        {"the first kilobyte", font.substr(0, 1024)},
        {"cut in half", font.substr(0, font.size() / 2)},
        {"one byte short", font.substr(0, font.size() - 1)},
        {"tables claiming 4 GB", lyingDirectory(font, 12, 0xfffffff0)},
        {"tables past the end", lyingDirectory(font, 8, 0x7ffffff0)},
        {"tables at the start", lyingDirectory(font, 8, 0)},
        {"a picture named .ttf", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0')},
    };
    const auto folder =
        std::filesystem::path(testing::TempDir()) / ("velorath_fonts_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string path = (folder / ("font" + std::to_string(i) + ".ttf")).string();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before LoadFace reads them.
        std::ofstream(path, std::ios::binary) << c.bytes;
        // A new capture and a new library for each case, so an earlier file's error can't satisfy
        // this one's check.
        LogCapture log;
        FontLibrary library;
        const FontFaceId face = library.LoadFace(path);
        // Which files still read is left open; the test only insists that a fallback is reported
        // with the file's path.
        if (library.IsFallback(face))
            EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "cannot read font file '" + path + "'"))
                << c.label;
        // Two plain letters, an accented one and a Chinese character, to reach different parts of
        // the damaged tables. The results of HasGlyph and RasterizeGlyph are ignored: it is enough
        // that the calls return.
        for (char32_t ch : {U'A', U'g', U'\u00e9', U'\u4e2d'}) {
            const GlyphMetrics metrics = library.GetGlyphMetrics(face, 24, ch);
            EXPECT_TRUE(std::isfinite(metrics.advance)) << c.label;
            library.HasGlyph(face, ch);
            library.RasterizeGlyph(face, 24, ch);
        }
        EXPECT_TRUE(std::isfinite(library.LineHeight(face, 24))) << c.label;
        EXPECT_TRUE(std::isfinite(library.Kerning(face, 24, 'A', 'V'))) << c.label;
    }
    std::filesystem::remove_all(folder);
}
