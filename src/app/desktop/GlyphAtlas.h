#pragma once
// Glyph bitmaps from the font library packed into a few large textures, so that text draws from a
// handful of textures and no glyph is rasterised or uploaded twice. Pages are white with the glyph's
// coverage as alpha, to be tinted by vertex colour. Rows are packed left to right on shelves; a full
// page opens the next one. Entries live as long as the atlas.

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/ui/FontLibrary.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace desktop {

struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (a blank, or a glyph too big for a page)
    // Texture coordinates, 0..1 over the page, of the bitmap's top-left and bottom-right corners.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // The bitmap in pixels at the size it was rendered: pen to its left column, baseline to its top row
    // (up positive), and its size.
    int left = 0, top = 0, width = 0, height = 0;
};

class GlyphAtlas {
public:
    static constexpr int PageSize = 1024;

    GlyphAtlas(SDL_Renderer* renderer, engine::FontLibrary& fonts);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph rendered at `sizePx`, rasterised and packed on first use.
    const AtlasGlyph& Get(engine::FontFaceId face, float sizePx, char32_t codepoint);
    SDL_Texture* Page(int page) const { return pages[static_cast<std::size_t>(page)].texture; }
    int PageCount() const { return static_cast<int>(pages.size()); }
    std::size_t GlyphCount() const { return glyphs.size(); }

private:
    struct PageState {
        SDL_Texture* texture = nullptr;
        int shelfY = 0;       // top of the current shelf
        int shelfHeight = 0;  // tallest glyph on it
        int cursorX = 0;
    };
    using Key = std::tuple<engine::FontFaceId, std::int32_t, char32_t>;

    bool place(int width, int height, int& page, int& x, int& y);

    SDL_Renderer* renderer;
    engine::FontLibrary& fonts;
    std::vector<PageState> pages;
    std::map<Key, AtlasGlyph> glyphs;
};

}  // namespace desktop
