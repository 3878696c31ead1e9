/*
 * Serves glyph metrics, kerning and alpha bitmaps for fonts read through FreeType, and still gives
 * usable numbers when a font file cannot be read. LoadFace turns a path into an id, an index into
 * the list of faces, and the queries look the face up by that id. Metrics are stored once in font
 * units and scaled to pixels per request, while bitmaps are stored per size and code point. The
 * text faces share one symbol face, including the record of the size it is set to. The queries
 * fill the caches themselves, without locking.
 */
#include "engine/ui/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/Log.h"

namespace engine {

namespace {

// Outline metrics in font units; scaled per request.
struct UnscaledGlyph {
    float advance = 0;
    float bearingX = 0;
    float bearingY = 0;
    float width = 0;
    float height = 0;
    FT_UInt glyphIndex = 0;
    // Drawn from the symbol face, which has the emoji and pictographs the text faces lack.
    bool fromSymbols = false;
};

// The fixed metrics of a face without a file, in units of 1/1000 em.
constexpr float kFallbackUnitsPerEm = 1000;
// In field order: advance, left bearing, top above the baseline, width, height, glyph index.
constexpr UnscaledGlyph kFallbackGlyph{600, 50, 700, 500, 700, 0};
constexpr float kFallbackAscender = 800;
constexpr float kFallbackDescender = -200;
constexpr float kFallbackHeight = 1200;

// Marks a table slot not yet looked up. Zero cannot serve, since it is the valid answer for a pair
// without kerning.
constexpr std::int32_t kKerningUnknown = std::numeric_limits<std::int32_t>::min();
constexpr char32_t kAsciiCount = 128;

bool hasNoInk(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Selectors and joiners change how their neighbour looks and take no room of their own; a face without
// a glyph for them must not draw a missing-glyph box.
bool isDefaultIgnorable(char32_t c) {
    return c == 0xAD || c == 0x034F || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// FreeType's 26.6 fixed point counts 64ths of a pixel: 12.5 px becomes 800, and the cap of 2048 px
// becomes 131072.
FT_F26Dot6 toSize64(float sizePx) {
    // Bounded so that a runaway size tag cannot ask FreeType for a gigantic bitmap.
    return static_cast<FT_F26Dot6>(std::lround(std::clamp(sizePx, 0.0f, 2048.0f) * 64.0f));
}

std::uint64_t pairKey(char32_t left, char32_t right) {
    return (static_cast<std::uint64_t>(left) << 32) | right;
}

}  // namespace

struct FontLibrary::Impl {
    FT_Library library = nullptr;
    FontFamily defaultFamily;
    // Shared by every face; loaded with the first face, null when its file is missing.
    FT_Face symbols = nullptr;
    bool symbolsTried = false;
    // The size the symbol face was last set to. An FT_Face has one current size, so the faces
    // drawing from it must share this record.
    FT_F26Dot6 symbolsRasterSize = 0;
};

struct FontLibrary::Face {
    std::string path;
    FT_Face ft = nullptr;       // null for a fallback face
    FT_Face symbols = nullptr;  // owned by the library
    float symbolsUnitsPerEm = kFallbackUnitsPerEm;
    FT_F26Dot6* symbolsRasterSize = nullptr;
    bool hasKerning = false;
    float unitsPerEm = kFallbackUnitsPerEm;
    float ascender = kFallbackAscender;
    float descender = kFallbackDescender;
    float height = kFallbackHeight;

    std::array<UnscaledGlyph, kAsciiCount> ascii{};
    std::array<bool, kAsciiCount> asciiLoaded{};
    std::unordered_map<char32_t, UnscaledGlyph> others;
    // Filled lazily: most text is ASCII, and a pair table is one load per pair for the life of the face.
    std::vector<std::int32_t> asciiKerning;
    std::unordered_map<std::uint64_t, std::int32_t> otherKerning;
    // Keyed by size and code point. RasterizeGlyph hands out references into this map, which stay
    // valid as it grows because unordered_map does not move its elements on a rehash.
    std::unordered_map<std::uint64_t, GlyphBitmap> bitmaps;
    FT_F26Dot6 rasterSize = 0;

    ~Face() {
        if (ft)
            FT_Done_Face(ft);
    }

    float scale(float sizePx) const { return sizePx / unitsPerEm; }

    // Looks in the text face first, then in the symbol face. When neither has the character, index
    // 0 of the text face is loaded, its missing-glyph shape. The fixed fallback numbers serve when
    // there is no file or the load fails.
    UnscaledGlyph load(char32_t c) const {
        UnscaledGlyph g = kFallbackGlyph;
        if (!ft) {
            if (hasNoInk(c))
                g.bearingX = g.bearingY = g.width = g.height = 0;
            return g;
        }
        if (isDefaultIgnorable(c))
            return UnscaledGlyph{};
        g.glyphIndex = FT_Get_Char_Index(ft, c);
        FT_Face source = ft;
        // Metrics are kept in this face's units, whichever face draws the glyph.
        float toUnits = 1;
        if (g.glyphIndex == 0 && symbols) {
            if (FT_UInt index = FT_Get_Char_Index(symbols, c); index != 0) {
                g.glyphIndex = index;
                g.fromSymbols = true;
                source = symbols;
                // Converts symbol units to text units: with 1000 units per em here and 2048 there,
                // an advance of 2048 becomes 1000.
                toUnits = unitsPerEm / symbolsUnitsPerEm;
            }
        }
        if (FT_Load_Glyph(source, g.glyphIndex,
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) != 0) {
            // g still holds the fallback metrics in 1/1000 em, so they are rescaled to this face:
            // at 2048 units per em the advance of 600 becomes 1228.8.
            const float k = unitsPerEm / kFallbackUnitsPerEm;
            return {g.advance * k, g.bearingX * k, g.bearingY * k, g.width * k,
                    g.height * k,  g.glyphIndex,   g.fromSymbols};
        }
        const FT_Glyph_Metrics& m = source->glyph->metrics;
        g.advance = static_cast<float>(m.horiAdvance) * toUnits;
        g.bearingX = static_cast<float>(m.horiBearingX) * toUnits;
        g.bearingY = static_cast<float>(m.horiBearingY) * toUnits;
        g.width = static_cast<float>(m.width) * toUnits;
        g.height = static_cast<float>(m.height) * toUnits;
        return g;
    }

    const UnscaledGlyph& glyph(char32_t c) {
        if (c < kAsciiCount) {
            if (!asciiLoaded[c]) {
                ascii[c] = load(c);
                asciiLoaded[c] = true;
            }
            return ascii[c];
        }
        if (auto it = others.find(c); it != others.end())
            return it->second;
        return others.emplace(c, load(c)).first->second;
    }

    // Needs an open ft. kerning() sees to that, since hasKerning is set only for a face whose file
    // was read. A failed lookup counts as no kerning and is cached as such.
    std::int32_t loadKerning(char32_t left, char32_t right) {
        FT_Vector delta{0, 0};
        // Glyph indices of two faces make no pair.
        if (glyph(left).fromSymbols || glyph(right).fromSymbols)
            return 0;
        if (FT_Get_Kerning(ft, glyph(left).glyphIndex, glyph(right).glyphIndex, FT_KERNING_UNSCALED,
                           &delta) != 0)
            return 0;
        return static_cast<std::int32_t>(delta.x);
    }

    std::int32_t kerning(char32_t left, char32_t right) {
        if (!hasKerning)
            return 0;
        if (left < kAsciiCount && right < kAsciiCount) {
            if (asciiKerning.empty())
                asciiKerning.assign(kAsciiCount * kAsciiCount, kKerningUnknown);
            // One row per left character: 'A' (65) before 'V' (86) is slot 65 * 128 + 86 = 8406.
            std::int32_t& slot = asciiKerning[left * kAsciiCount + right];
            if (slot == kKerningUnknown)
                slot = loadKerning(left, right);
            return slot;
        }
        const std::uint64_t key = pairKey(left, right);
        if (auto it = otherKerning.find(key); it != otherKerning.end())
            return it->second;
        return otherKerning.emplace(key, loadKerning(left, right)).first->second;
    }
};

FontLibrary::FontLibrary() : impl(std::make_unique<Impl>()) {
    if (FT_Error error = FT_Init_FreeType(&impl->library); error != 0) {
        impl->library = nullptr;
        Log::Error("FontLibrary: FreeType did not start (error " + std::to_string(error) +
                   "); every face uses fixed-advance metrics");
    }
}

FontLibrary::~FontLibrary() {
    // Faces belong to the FreeType library and go first.
    faces.clear();
    if (impl->symbols)
        FT_Done_Face(impl->symbols);
    if (impl->library)
        FT_Done_FreeType(impl->library);
}

FontLibrary& FontLibrary::Shared() {
    static FontLibrary library;
    return library;
}

// The id is the face's index, and faces are only appended, so ids stay good for the library's
// life. Paths are compared as plain text, so two spellings of one file give two faces. A face that
// failed to load is kept too, so asking again returns the same id without another error.
FontFaceId FontLibrary::LoadFace(std::string_view path) {
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i]->path == path)
            return static_cast<FontFaceId>(i);

    auto f = std::make_unique<Face>();
    f->path = std::string(path);
    FT_Error error = -1;
    if (impl->library)
        error = FT_New_Face(impl->library, f->path.c_str(), 0, &f->ft);
    if (error != 0) {
        f->ft = nullptr;
        if (impl->library)
            Log::Error("FontLibrary: cannot read font file '" + f->path + "' (FreeType error " +
                       std::to_string(error) + "); text in this face uses fixed-advance metrics");
    } else {
        f->hasKerning = FT_HAS_KERNING(f->ft);
        f->unitsPerEm =
            f->ft->units_per_EM > 0 ? static_cast<float>(f->ft->units_per_EM) : kFallbackUnitsPerEm;
        f->ascender = static_cast<float>(f->ft->ascender);
        f->descender = static_cast<float>(f->ft->descender);
        f->height = static_cast<float>(f->ft->height);
        attachSymbols(*f);
    }
    faces.push_back(std::move(f));
    return static_cast<FontFaceId>(faces.size() - 1);
}

FontFamily FontLibrary::LoadFamily(std::string_view regularPath, std::string_view boldPath,
                                   std::string_view italicPath, std::string_view boldItalicPath) {
    return {LoadFace(regularPath), LoadFace(boldPath), LoadFace(italicPath), LoadFace(boldItalicPath)};
}

FontFamily FontLibrary::DefaultFamily() {
    if (!impl->defaultFamily.IsSet())
        impl->defaultFamily =
            LoadFamily(DefaultRegularPath, DefaultBoldPath, DefaultItalicPath, DefaultBoldItalicPath);
    return impl->defaultFamily;
}

// Called after a font file has opened, so the FreeType library is known to be running.
// symbolsTried is set before the attempt, so a missing symbol file gives one warning rather than
// one per face.
void FontLibrary::attachSymbols(Face& f) {
    if (!impl->symbolsTried) {
        impl->symbolsTried = true;
        if (FT_New_Face(impl->library, std::string(DefaultSymbolPath).c_str(), 0, &impl->symbols) != 0) {
            impl->symbols = nullptr;
            Log::Warning("FontLibrary: no symbol font at '" + std::string(DefaultSymbolPath) +
                         "'; emoji and pictographs show as missing glyphs");
        }
    }
    if (!impl->symbols)
        return;
    f.symbols = impl->symbols;
    f.symbolsUnitsPerEm = impl->symbols->units_per_EM > 0 ? static_cast<float>(impl->symbols->units_per_EM)
                                                          : kFallbackUnitsPerEm;
    f.symbolsRasterSize = &impl->symbolsRasterSize;
}

// Blank and ignorable characters count as present even in a fallback face, so they are not
// reported as missing. Other characters count when the text face or its symbol face has them.
bool FontLibrary::HasGlyph(FontFaceId id, char32_t codepoint) {
    Face* f = face(id);
    if (hasNoInk(codepoint) || isDefaultIgnorable(codepoint))
        return true;
    return f->ft && f->glyph(codepoint).glyphIndex != 0;
}

FontLibrary::Face* FontLibrary::face(FontFaceId id) const {
    if (id >= 0 && static_cast<std::size_t>(id) < faces.size())
        return faces[static_cast<std::size_t>(id)].get();
    // A face without a file stands in, so that a caller with a bad id still gets sane numbers.
    static Face invalid;
    Log::Error("FontLibrary: no face with id " + std::to_string(id));
    // One static shared by all bad ids. It is not in faces, so CachedBitmapCount leaves its
    // bitmaps out.
    return &invalid;
}

bool FontLibrary::IsFallback(FontFaceId id) const {
    return face(id)->ft == nullptr;
}

GlyphMetrics FontLibrary::GetGlyphMetrics(FontFaceId id, float sizePx, char32_t codepoint) {
    Face* f = face(id);
    const UnscaledGlyph& g = f->glyph(codepoint);
    const float s = f->scale(sizePx);
    return {g.advance * s, g.bearingX * s, g.bearingY * s, g.width * s, g.height * s};
}

float FontLibrary::LineHeight(FontFaceId id, float sizePx) const {
    const Face* f = face(id);
    return f->height * f->scale(sizePx);
}

float FontLibrary::Ascender(FontFaceId id, float sizePx) const {
    const Face* f = face(id);
    return f->ascender * f->scale(sizePx);
}

float FontLibrary::Descender(FontFaceId id, float sizePx) const {
    const Face* f = face(id);
    return f->descender * f->scale(sizePx);
}

float FontLibrary::Kerning(FontFaceId id, float sizePx, char32_t left, char32_t right) {
    Face* f = face(id);
    return static_cast<float>(f->kerning(left, right)) * f->scale(sizePx);
}

const GlyphBitmap& FontLibrary::RasterizeGlyph(FontFaceId id, float sizePx, char32_t codepoint) {
    Face* f = face(id);
    const FT_F26Dot6 size64 = toSize64(sizePx);
    // The rounded size is the key, so sizes that round to the same 64th share a bitmap. 12 px puts
    // 768 in the upper half, with the code point in the lower.
    const std::uint64_t key = (static_cast<std::uint64_t>(size64) << 32) | codepoint;
    if (auto it = f->bitmaps.find(key); it != f->bitmaps.end())
        return it->second;

    // Inserted before any drawing, so the early returns for blank or failed glyphs leave an empty
    // bitmap in the cache and the same request is not tried again.
    GlyphBitmap& bitmap = f->bitmaps[key];
    if (size64 <= 0 || hasNoInk(codepoint) || isDefaultIgnorable(codepoint))
        return bitmap;
    const float px = static_cast<float>(size64) / 64.0f;

    if (!f->ft) {
        // A box where the glyph would be shows that text is there and in which face it failed.
        const float s = px / kFallbackUnitsPerEm;
        bitmap.width = std::max(1, static_cast<int>(std::lround(kFallbackGlyph.width * s)));
        bitmap.height = std::max(1, static_cast<int>(std::lround(kFallbackGlyph.height * s)));
        bitmap.left = static_cast<int>(std::lround(kFallbackGlyph.bearingX * s));
        // Top equal to height stands the box on the baseline. At 20 px it is 10 × 14, one pixel
        // right of the pen.
        bitmap.top = bitmap.height;
        bitmap.alpha.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height),
                            255);
        return bitmap;
    }

    const UnscaledGlyph& glyph = f->glyph(codepoint);
    FT_Face source = glyph.fromSymbols ? f->symbols : f->ft;
    // A reference, so the new size is recorded for whichever face draws. For symbols the record is
    // the shared one, so a size set while drawing for another text face is noticed here.
    FT_F26Dot6& sourceSize = glyph.fromSymbols ? *f->symbolsRasterSize : f->rasterSize;
    if (sourceSize != size64) {
        // At 72 dpi a point is one pixel, so size64 is taken as pixels; the width of 0 means the
        // same as the height.
        if (FT_Set_Char_Size(source, 0, size64, 72, 72) != 0) {
            Log::Error("FontLibrary: cannot set size " + std::to_string(px) + " on '" + f->path + "'");
            return bitmap;
        }
        sourceSize = size64;
    }
    // Light hinting keeps the advances of the outline, which is what the layout places glyphs by.
    if (FT_Load_Glyph(source, glyph.glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return bitmap;
    const FT_GlyphSlot slot = source->glyph;
    const FT_Bitmap& src = slot->bitmap;
    bitmap.width = static_cast<int>(src.width);
    bitmap.height = static_cast<int>(src.rows);
    bitmap.left = slot->bitmap_left;
    bitmap.top = slot->bitmap_top;
    bitmap.alpha.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    // Source rows may be padded, so reading steps by pitch while the output is packed at exactly
    // width bytes a row.
    const int pitch = std::abs(src.pitch);
    for (int row = 0; row < bitmap.height; ++row) {
        // A negative pitch stores the rows bottom up.
        const int srcRow = src.pitch < 0 ? bitmap.height - 1 - row : row;
        const unsigned char* in = src.buffer + static_cast<std::ptrdiff_t>(srcRow) * pitch;
        std::uint8_t* out =
            bitmap.alpha.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width);
        for (int col = 0; col < bitmap.width; ++col) {
            // Mono bitmaps hold one bit per pixel, highest bit first: column 10 is in byte 1 under
            // the mask 0x80 >> 2 = 0x20. Otherwise each pixel is copied as one byte.
            if (src.pixel_mode == FT_PIXEL_MODE_MONO)
                out[col] = (in[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else
                out[col] = in[col];
        }
    }
    return bitmap;
}

std::size_t FontLibrary::CachedBitmapCount() const {
    std::size_t count = 0;
    // Blank and failed glyphs count too, as their empty entries are cached.
    for (const auto& f : faces)
        count += f->bitmaps.size();
    return count;
}

}  // namespace engine
