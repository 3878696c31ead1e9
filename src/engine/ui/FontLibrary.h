#pragma once
// The fonts text is laid out with: FreeType faces loaded from files, their glyph metrics and kerning
// cached per face so that layout makes no FreeType calls once a glyph has been seen, and 8-bit glyph
// bitmaps rasterised on demand and cached for a renderer. A face whose file cannot be read logs one
// error and answers with fixed-advance metrics, so text still lays out. A character that a face lacks is
// taken from the symbol font (emoji, pictographs) when that has it. It draws nothing itself and is used
// from the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Index of a face in its library; -1 is no face.
using FontFaceId = int;

// The four faces a label draws with, one per combination of bold and italic.
struct FontFamily {
    FontFaceId regular = -1;
    FontFaceId bold = -1;
    FontFaceId italic = -1;
    FontFaceId boldItalic = -1;

    FontFaceId Face(bool isBold, bool isItalic) const {
        return isBold ? (isItalic ? boldItalic : bold) : (isItalic ? italic : regular);
    }
    bool IsSet() const { return regular >= 0; }
    bool operator==(const FontFamily&) const = default;
};

// A glyph measured at one size, in that size's pixels, y up from the baseline.
struct GlyphMetrics {
    float advance = 0;   // pen movement to the next glyph
    float bearingX = 0;  // pen to the left edge of the ink
    float bearingY = 0;  // baseline to the top edge of the ink
    float width = 0;     // ink box
    float height = 0;
};

// Coverage of one glyph, rows from the top, `width` bytes per row.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // pen to the leftmost column
    int top = 0;   // baseline to the top row, up positive
    std::vector<std::uint8_t> alpha;
};

class FontLibrary {
public:
    static constexpr std::string_view DefaultRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr std::string_view DefaultBoldPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr std::string_view DefaultItalicPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
    static constexpr std::string_view DefaultBoldItalicPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
    // Draws the emoji and pictographs that the text faces lack, in every face.
    static constexpr std::string_view DefaultSymbolPath =
        "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The process-wide library labels draw from. Faces are read-only resources, so it outlives engines.
    static FontLibrary& Shared();

    // Loads a face once per path. A file that cannot be read logs one error and gives a face with fixed
    // metrics; the id is valid either way.
    FontFaceId LoadFace(std::string_view path);
    FontFamily LoadFamily(std::string_view regularPath, std::string_view boldPath,
                          std::string_view italicPath, std::string_view boldItalicPath);
    // DejaVu Sans in its regular, bold, oblique and bold-oblique faces.
    FontFamily DefaultFamily();

    int FaceCount() const { return static_cast<int>(faces.size()); }
    // Whether the face answers with fixed metrics because its file could not be read.
    bool IsFallback(FontFaceId face) const;

    // Whether the face, or the symbol font behind it, draws the character; blanks, selectors and joiners,
    // which draw nothing, count as drawn.
    bool HasGlyph(FontFaceId face, char32_t codepoint);

    // Metrics are the outline's, unhinted and scaled linearly, so a layout scales exactly with its size
    // and a new size costs no FreeType call.
    GlyphMetrics GetGlyphMetrics(FontFaceId face, float sizePx, char32_t codepoint);
    // Baseline to baseline.
    float LineHeight(FontFaceId face, float sizePx) const;
    // Above the baseline, positive.
    float Ascender(FontFaceId face, float sizePx) const;
    // Below the baseline, negative.
    float Descender(FontFaceId face, float sizePx) const;
    // The pen adjustment between two neighbouring glyphs, usually negative.
    float Kerning(FontFaceId face, float sizePx, char32_t left, char32_t right);

    // Rendered at the size rounded to 1/64 pixel and kept until the library goes away. A fallback face
    // gives a filled box.
    const GlyphBitmap& RasterizeGlyph(FontFaceId face, float sizePx, char32_t codepoint);
    std::size_t CachedBitmapCount() const;

private:
    struct Face;
    struct Impl;

    Face* face(FontFaceId id) const;
    void attachSymbols(Face& f);

    std::unique_ptr<Impl> impl;
    std::vector<std::unique_ptr<Face>> faces;
};

}  // namespace engine
