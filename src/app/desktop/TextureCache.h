#pragma once
// The renderer's pictures: PNG files loaded once by asset name through the engine's asset folders and
// kept as textures for the life of the cache. A name with no file is warned about once (by the asset
// folders, so the game and the renderer never both report it), a file that does not decode logs one
// warning, and either is remembered as missing, so callers draw their stand-in without asking again.
// A picture is decoded only as a PNG whose header stays within MAX_PICTURE_SIDE pixels a side.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;

namespace desktop {

struct Texture {
    SDL_Texture* texture = nullptr;  // nullptr when the picture is missing
    int width = 0;
    int height = 0;
};

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The empty name is no picture and logs nothing.
    const Texture& Get(std::string_view name);
    std::size_t LoadedCount() const;

private:
    SDL_Renderer* renderer;
    std::uint32_t maxSide;
    std::map<std::string, Texture, std::less<>> textures;
};

}  // namespace desktop
