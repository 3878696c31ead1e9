#include "app/desktop/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/AssetFolders.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/content/MediaHeaders.h"

namespace desktop {

namespace {

constexpr int kDefaultMaxPictureSide = 8192;

// MAX_PICTURE_SIDE from the settings: no picture wider or taller than this many pixels is decoded.
std::uint32_t maxPictureSide() {
    return static_cast<std::uint32_t>(
        engine::Settings::Current().GetIntAtLeast("MAX_PICTURE_SIDE", 1, kDefaultMaxPictureSide));
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer(renderer), maxSide(maxPictureSide()) {}

TextureCache::~TextureCache() {
    for (auto& [name, texture] : textures)
        if (texture.texture)
            SDL_DestroyTexture(texture.texture);
}

const Texture& TextureCache::Get(std::string_view name) {
    static const Texture kNone;
    if (name.empty())
        return kNone;
    if (auto it = textures.find(name); it != textures.end())
        return it->second;
    Texture& entry = textures[std::string(name)];
    if (!engine::AssetFolders::CheckPicture(name))
        return entry;
    // No folders or archives at all (a scene built in code): everything draws as its stand-in, unreported.
    engine::ContentAssetRef picture = engine::AssetFolders::LoadPicture(name);
    if (!picture)
        return entry;
    // Files and archive entries decode the same way, from their bytes. The header is read first, so that
    // a picture claiming more pixels than it may have never gets a pixel buffer; only the PNG decoder
    // ever sees the bytes.
    const std::string& source = picture->name;
    if (std::optional<std::string> refused = engine::CheckPictureHeader(picture->bytes, maxSide)) {
        engine::Log::Warning("Renderer: picture '" + source + "' is not shown: " + *refused);
        return entry;
    }
    SDL_Surface* loaded = IMG_LoadTyped_RW(
        SDL_RWFromConstMem(picture->bytes.data(), static_cast<int>(picture->bytes.size())), 1, "PNG");
    if (!loaded) {
        engine::Log::Warning("Renderer: cannot read picture '" + source + "': " + IMG_GetError());
        return entry;
    }
    // Every picture becomes 32-bit RGBA: the software renderer's textured geometry crashes on
    // palette and grey images, which small PNG files often are.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!surface) {
        engine::Log::Warning("Renderer: cannot convert picture '" + source + "': " + SDL_GetError());
        return entry;
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (!entry.texture) {
        engine::Log::Warning("Renderer: cannot make a texture of '" + source + "': " + SDL_GetError());
        entry.width = entry.height = 0;
        return entry;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    return entry;
}

std::size_t TextureCache::LoadedCount() const {
    std::size_t count = 0;
    for (auto& [name, texture] : textures)
        count += texture.texture ? 1 : 0;
    return count;
}

}  // namespace desktop
