#pragma once
// A picture on the stage: a sprite by asset name, a tint, a size in world units centred on its object,
// and a sorting order. It neither loads nor draws the picture; the desktop player reads the renderers in
// draw order and looks the sprite up by name.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Engine;

// What is known of a picture asset: its name and, when loaded, its size in pixels.
struct Sprite {
    static constexpr float DefaultPixelsPerUnit = 100;

    std::string name;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pixelsPerUnit = DefaultPixelsPerUnit;

    bool HasPixelSize() const { return pixelWidth > 0 && pixelHeight > 0 && pixelsPerUnit > 0; }
    // The pixel size in world units, or 1 × 1 when the pixel size is not known.
    Vec2 WorldSize() const;
};

class SpriteRenderer : public Component {
public:
    // The asset name; empty draws nothing.
    std::string sprite;
    Color color = Color::White();
    // Higher is drawn later, on top.
    int sortingOrder = 0;
    bool flipX = false;
    // World units before the object's scale.
    Vec2 size{1, 1};

    // Takes the sprite's name and its world size.
    void SetSprite(const Sprite& value);
    // The rectangle covered in world space, from the object's world position and scale (rotation aside).
    Rect WorldBounds() const;

    // The enabled renderers on active objects, first drawn first: by sortingOrder, then in scene order
    // (scenes in load order, the persistent set last, each tree depth first).
    static std::vector<SpriteRenderer*> CollectInDrawOrder(const Engine& engine);
};

}  // namespace engine
