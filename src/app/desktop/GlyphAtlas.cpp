/*
 * Turns a face, size and codepoint into a rectangle on a texture page. Get looks in the map first;
 * on a miss it rasterises the glyph, asks place for room, uploads the pixels there and stores the
 * texture coordinates. Only the newest page is packed, so gaps left on earlier pages stay empty.
 * The textures belong to the atlas, and its SDL renderer has to outlive it.
 */
#include "app/desktop/GlyphAtlas.h"

#include <SDL.h>

#include <cmath>

#include "engine/Log.h"

namespace desktop {

namespace {

// Between glyphs, so that linear filtering never bleeds a neighbour in.
constexpr int kPadding = 1;

}  // namespace

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, engine::FontLibrary& fonts)
    : renderer(renderer), fonts(fonts) {}

GlyphAtlas::~GlyphAtlas() {
    for (PageState& page : pages)
        if (page.texture)
            SDL_DestroyTexture(page.texture);
}

// Reserves room and returns its page and top-left pixel; on false the outputs are untouched. With
// padding on both sides the largest bitmap is 1022 pixels a side.
bool GlyphAtlas::place(int width, int height, int& page, int& x, int& y) {
    if (width + 2 * kPadding > PageSize || height + 2 * kPadding > PageSize)
        return false;
    // Also moves the page on to a new shelf when the width no longer fits, so the cursor read
    // below is already the right one.
    auto fits = [&](PageState& p) {
        if (p.cursorX + width + kPadding > PageSize) {
            p.shelfY += p.shelfHeight + kPadding;
            p.cursorX = kPadding;
            p.shelfHeight = 0;
        }
        return p.shelfY + height + kPadding <= PageSize;
    };
    if (pages.empty() || !fits(pages.back())) {
        PageState fresh;
        fresh.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                          PageSize, PageSize);
        if (!fresh.texture) {
            engine::Log::Warning(std::string("Renderer: cannot make a glyph page: ") + SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(fresh.texture, SDL_BLENDMODE_BLEND);
        // A new texture's contents are undefined; clear it so the padding stays transparent.
        std::vector<std::uint32_t> clear(static_cast<std::size_t>(PageSize) * PageSize, 0x00ffffffu);
        SDL_UpdateTexture(fresh.texture, nullptr, clear.data(), PageSize * 4);
        fresh.shelfY = kPadding;
        fresh.cursorX = kPadding;
        pages.push_back(fresh);
        if (!fits(pages.back()))
            return false;
    }
    PageState& p = pages.back();
    page = static_cast<int>(pages.size()) - 1;
    x = p.cursorX;
    y = p.shelfY;
    p.cursorX += width + kPadding;
    p.shelfHeight = std::max(p.shelfHeight, height);
    return true;
}

const AtlasGlyph& GlyphAtlas::Get(engine::FontFaceId face, float sizePx, char32_t codepoint) {
    // The same rounding the font library rasterises at, so one key is one bitmap.
    const Key key{face, static_cast<std::int32_t>(std::lround(sizePx * 64)), codepoint};
    if (auto it = glyphs.find(key); it != glyphs.end())
        return it->second;
    // Stored before anything can fail, so a blank or unplaceable glyph keeps page -1 and is not
    // tried again. References into a std::map survive later insertions, so callers may hold the
    // result.
    AtlasGlyph& glyph = glyphs[key];
    const engine::GlyphBitmap& bitmap = fonts.RasterizeGlyph(face, sizePx, codepoint);
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return glyph;
    int page = 0, x = 0, y = 0;
    if (!place(bitmap.width, bitmap.height, page, x, y))
        return glyph;
    // Coverage goes into the top byte of ABGR8888: 0x80 becomes 0x80ffffff.
    std::vector<std::uint32_t> pixels(bitmap.alpha.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (static_cast<std::uint32_t>(bitmap.alpha[i]) << 24) | 0x00ffffffu;
    const SDL_Rect area{x, y, bitmap.width, bitmap.height};
    SDL_UpdateTexture(pages[static_cast<std::size_t>(page)].texture, &area, pixels.data(), bitmap.width * 4);
    const float scale = 1.0f / PageSize;
    glyph = {page,
             static_cast<float>(x) * scale,
             static_cast<float>(y) * scale,
             static_cast<float>(x + bitmap.width) * scale,
             static_cast<float>(y + bitmap.height) * scale,
             bitmap.left,
             bitmap.top,
             bitmap.width,
             bitmap.height};
    return glyph;
}

}  // namespace desktop
