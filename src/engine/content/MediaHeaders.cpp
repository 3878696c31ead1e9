/*
 * Checks the leading bytes of pictures and sounds with fixed offsets and explicit byte orders,
 * big-endian for PNG and little-endian for WAV. The two check functions return a reason to refuse
 * the file, so an empty result means it passed. Neither keeps state or copies the media bytes.
 */
#include "engine/content/MediaHeaders.h"

namespace engine {

namespace {

// The caller makes sure that at + 3 is inside the bytes. The cast through unsigned char stops a
// byte such as 0x89 from being sign-extended over the higher bits. Bytes 00 00 01 00 give 256.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Lowest byte first, with the same precondition: 00 01 00 00 gives 256.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A chunk name for a message: any byte that is not printable shows as '?'.
std::string printable(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return out;
}

}  // namespace

std::optional<PictureSize> ReadPngSize(std::string_view bytes) {
    // The signature, then the IHDR chunk first of all: its length (13), its name, width and height.
    constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 8;
    // The size test comes first because the reads after it use fixed offsets up to byte 23: length
    // at 8, name at 12, width at 16, height at 20.
    if (bytes.size() < kHeaderEnd || !bytes.starts_with(kPngSignature) || bigEndian32(bytes, 8) != 13 ||
        bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    return PictureSize{bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

std::optional<std::string> CheckPictureHeader(std::string_view bytes, std::uint32_t maxSide) {
    const std::optional<PictureSize> size = ReadPngSize(bytes);
    if (!size)
        return std::string("it is not a PNG picture");
    // A side of exactly maxSide passes.
    if (size->width > maxSide || size->height > maxSide)
        return "it is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
               " pixels, more than " + std::to_string(maxSide) + " a side";
    return std::nullopt;
}

std::optional<std::string> CheckSoundHeader(std::string_view bytes) {
    // An Ogg file is accepted on its four-byte mark alone; the size checks below are for WAV.
    if (bytes.starts_with("OggS"))
        return std::nullopt;
    if (bytes.size() < 12 || !bytes.starts_with("RIFF") || bytes.substr(8, 4) != "WAVE")
        return std::string("it is neither a WAV nor an Ogg sound");
    // The RIFF length leaves out the 8 bytes of its own mark and length field, so a 44-byte file
    // holds 36. A smaller claim passes, which allows extra bytes at the end.
    const std::uint64_t held = bytes.size() - 8;
    if (littleEndian32(bytes, 4) > held)
        return "its header claims " + std::to_string(littleEndian32(bytes, 4)) +
               " bytes but the file holds " + std::to_string(held);
    // Every chunk, the sample data among them, must fit in what is left of the file.
    std::size_t at = 12;
    // A tail shorter than a chunk header ends the walk without an error. The condition also keeps
    // the subtraction for `left` from wrapping below zero.
    while (at + 8 <= bytes.size()) {
        const std::uint64_t length = littleEndian32(bytes, at + 4);
        const std::uint64_t left = bytes.size() - at - 8;
        if (length > left)
            return "its '" + printable(bytes.substr(at, 4)) + "' chunk claims " + std::to_string(length) +
                   " bytes but the file holds " + std::to_string(left);
        // Chunks start at even offsets, so an odd length is followed by a pad byte: length 5
        // advances 8 + 5 + 1 = 14. If that pad byte is absent at the end of the file, `at` passes
        // the end by one and the loop stops.
        at += 8 + static_cast<std::size_t>(length) + static_cast<std::size_t>(length & 1);
    }
    return std::nullopt;
}

}  // namespace engine
