/*
 * Feeds hand-built PNG and WAV headers to the checks that judge a media file before it is decoded.
 * Small builders assemble the bytes, with claimed sizes that can differ from what the string
 * really holds. The checks return nothing for an acceptable file and otherwise the reason for
 * refusal, which the tables compare word for word.
 */
#include "engine/content/MediaHeaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// PNG stores numbers with the high byte first, so 640 (0x280) becomes 00 00 02 80. The casts keep
// the low 8 bits of each shifted value.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// RIFF stores the low byte first, so 16 becomes 10 00 00 00.
std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// The start of a PNG: its signature and an IHDR chunk claiming the size, then whatever follows.
std::string pngHeader(std::uint32_t width, std::uint32_t height, const std::string& rest = "") {
    // IHDR holds 13 bytes: 4 of width, 4 of height and 5 of format. Strings with zero bytes need
    // their explicit length, or they would end at the first zero. The checksum is left at 0, so
    // the size check must not depend on it.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\0\0\0", 5) + be32(0) + rest;
}

std::string wav(std::uint32_t riffSize, std::uint32_t dataClaimed, std::size_t dataHeld) {
    // A 16-byte format block for 16-bit mono sound: 22050 samples a second at 2 bytes each make
    // 44100 bytes a second.
    std::string fmt = "fmt " + le32(16) + std::string("\x01\0\x01\0", 4) + le32(22050) + le32(44100) +
                      std::string("\x02\0\x10\0", 4);
    return "RIFF" + le32(riffSize) + "WAVE" + fmt + "data" + le32(dataClaimed) +
           std::string(dataHeld, '\x01');
}

}  // namespace

TEST(MediaHeaders, PicturesOverTheSideLimitOrNotPngAreRefusedFromTheirHeader) {
    struct Case {
        std::string bytes;
        std::optional<std::string> refused;
    };
    // The limit itself is allowed and one pixel more on either side is not. Cutting at 20 bytes
    // keeps the signature, length, type and width (8 + 4 + 4 + 4) but loses the height.
    const std::vector<Case> cases = {
        {pngHeader(640, 360), std::nullopt},
        {pngHeader(8192, 8192), std::nullopt},
        // 68 bytes that claim 65535 x 65535 pixels: 17 GB of RGBA.
        {pngHeader(65535, 65535, std::string(35, '\0')), "it is 65535 x 65535 pixels, more than 8192 a side"},
        {pngHeader(999999, 999999), "it is 999999 x 999999 pixels, more than 8192 a side"},
        {pngHeader(8193, 1), "it is 8193 x 1 pixels, more than 8192 a side"},
        {pngHeader(1, 16384), "it is 1 x 16384 pixels, more than 8192 a side"},
        {pngHeader(640, 360).substr(0, 20), "it is not a PNG picture"},
        {"BM" + std::string(60, '\xff'), "it is not a PNG picture"},
        {"", "it is not a PNG picture"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::CheckPictureHeader(c.bytes, 8192), c.refused) << c.bytes.size();
    // One side over the limit is enough, and the message quotes the limit passed in.
    EXPECT_EQ(engine::CheckPictureHeader(pngHeader(640, 360), 512),
              "it is 640 x 360 pixels, more than 512 a side");
    ASSERT_TRUE(engine::ReadPngSize(pngHeader(3, 4)));
    EXPECT_EQ(engine::ReadPngSize(pngHeader(3, 4))->height, 4u);
}

TEST(MediaHeaders, SoundsWhoseHeaderClaimsMoreThanTheFileHoldsAreRefused) {
    struct Case {
        std::string bytes;
        std::optional<std::string> refused;
    };
    // The RIFF size leaves out its own first 8 bytes: the whole file is 44 + 100 = 144 bytes, so
    // it claims 136.
    const std::string fine = wav(36 + 100, 100, 100);
    // The RIFF size is judged before the chunks. Cut to 30 bytes, the file holds 22 after the
    // first 8, so a claim of 136 fails at once, while a claim of 22 passes and the format chunk is
    // caught with 10 of its 16 bytes.
    const std::vector<Case> cases = {
        {fine, std::nullopt},
        {wav(36 + 101, 101, 101) + std::string(1, '\0'), std::nullopt},  // an odd chunk and its pad byte
        {"OggS" + std::string(100, '\0'), std::nullopt},
        {wav(36 + 100, 0x7ffffff0, 100), "its 'data' chunk claims 2147483632 bytes but the file holds 100"},
        {wav(0xfffffff0, 100, 100), "its header claims 4294967280 bytes but the file holds 136"},
        {fine.substr(0, 30), "its header claims 136 bytes but the file holds 22"},
        {wav(22, 100, 0).substr(0, 30), "its 'fmt ' chunk claims 16 bytes but the file holds 10"},
        {"ID3" + std::string(100, '\0'), "it is neither a WAV nor an Ogg sound"},
        {"RIFF", "it is neither a WAV nor an Ogg sound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::CheckSoundHeader(c.bytes), c.refused) << c.bytes.size();
}
