/*
 * Turns a sprite's pixel size into world units when the sprite is set, works out the world
 * rectangle from that size and the object's transform, and gathers the enabled renderers on active
 * objects sorted for drawing.
 */
#include "engine/stage/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

Vec2 Sprite::WorldSize() const {
    if (!HasPixelSize())
        return {1, 1};
    return {static_cast<float>(pixelWidth) / pixelsPerUnit, static_cast<float>(pixelHeight) / pixelsPerUnit};
}

void SpriteRenderer::SetSprite(const Sprite& value) {
    sprite = value.name;
    size = value.WorldSize();
}

Rect SpriteRenderer::WorldBounds() const {
    Vec3 p = gameObject()->WorldPosition();
    Vec3 s = gameObject()->WorldScale();
    // A negative scale mirrors the object, so abs keeps the rectangle positive: size 2 at scale -3
    // is 6 wide.
    float w = std::abs(size.x * s.x), h = std::abs(size.y * s.y);
    return {p.x - w / 2, p.y - h / 2, w, h};
}

std::vector<SpriteRenderer*> SpriteRenderer::CollectInDrawOrder(const Engine& engine) {
    std::vector<SpriteRenderer*> out = engine.FindObjectsOfType<SpriteRenderer>();
    std::erase_if(out, [](SpriteRenderer* r) { return !r->IsActiveAndEnabled(); });
    // Stable, so that scene order breaks ties.
    std::stable_sort(out.begin(), out.end(),
                     [](SpriteRenderer* a, SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace engine
