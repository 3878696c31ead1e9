#pragma once
// Reads what picture and sound files claim about themselves in their headers, so that a decoder is
// never handed a file that would make it allocate more than the file can honestly hold: a PNG's width
// and height before any pixel buffer exists, a WAV's chunk sizes against the bytes there are. It
// decodes nothing; the players call it at the point where they decode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size in a PNG's header, or nothing for bytes that do not start as a PNG.
std::optional<PictureSize> ReadPngSize(std::string_view bytes);

// Why the picture must not be decoded (it is no PNG, or a side is over `maxSide` pixels), or nothing.
std::optional<std::string> CheckPictureHeader(std::string_view bytes, std::uint32_t maxSide);

// Why the sound must not be decoded (it is neither WAV nor Ogg, or a WAV chunk claims more bytes than
// the file holds), or nothing.
std::optional<std::string> CheckSoundHeader(std::string_view bytes);

}  // namespace engine
