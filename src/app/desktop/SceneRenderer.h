#pragma once
// Draws the engine's loaded scenes into an SDL renderer, in the scene tree's draw order: first the
// stage through the main camera (sprites, character figures and particles, sorted by sorting order and
// then depth), then every canvas by its sort order, each walked depth first (images, then rich-text
// labels). The stage and each canvas keep their reference proportions inside the window, with black
// bars around them. Pictures come from the texture cache and glyphs from the atlas, so a frame loads
// and rasterises only what it has not seen before. It reads engine state and never changes it.

#include <SDL.h>

#include <vector>

#include "app/desktop/GlyphAtlas.h"
#include "app/desktop/TextureCache.h"
#include "engine/Math.h"

namespace engine {
class Camera;
class Canvas;
class Engine;
class FigureAnimator;
class GameObject;
class Image;
class ParticleEmitter;
class RichTextLabel;
class SpriteRenderer;
}  // namespace engine

namespace desktop {

class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* renderer);

    // Clears the output and draws one frame.
    void Draw(const engine::Engine& engine);

    // The output size in pixels, as last drawn.
    engine::Vec2 OutputSize() const { return output; }
    TextureCache& Textures() { return textures; }
    GlyphAtlas& Glyphs() { return glyphs; }

    // Where a world point lands in the window (top-left origin), through a camera whose screen is
    // fitted into the window.
    engine::Vec2 WorldToWindow(const engine::Camera& camera, engine::Vec3 world) const;
    // Where a canvas point lands in the window (top-left origin).
    engine::Vec2 CanvasToWindow(const engine::Canvas& canvas, engine::Vec2 point) const;

private:
    void drawStage(const engine::Engine& engine);
    void drawSprite(const engine::Camera& camera, const engine::SpriteRenderer& sprite);
    void drawFigure(const engine::Camera& camera, const engine::FigureAnimator& figure);
    void drawParticles(const engine::Camera& camera, const engine::ParticleEmitter& emitter);
    // A rectangle of `size` world units centred on `centre`, turned by `degrees`.
    void drawWorldQuad(const engine::Camera& camera, engine::Vec3 centre, engine::Vec2 size, float degrees,
                       SDL_Texture* texture, bool flipX, engine::Color color);

    void drawCanvas(const engine::Canvas& canvas);
    void drawCanvasObject(const engine::Canvas& canvas, const engine::GameObject& object);
    void drawImage(const engine::Canvas& canvas, const engine::Image& image);
    void drawLabel(const engine::Canvas& canvas, engine::RichTextLabel& label);

    void setClip(engine::Rect screenRect);
    // Adds a quad (corners in window pixels: bottom-left, top-left, top-right, bottom-right) to the
    // pending geometry; flush draws it with one texture.
    void addQuad(const engine::Vec2 corners[4], const engine::Vec2 uvs[4], const SDL_Color colors[4]);
    void flush(SDL_Texture* texture);

    SDL_Renderer* renderer;
    TextureCache textures;
    GlyphAtlas glyphs;
    engine::Vec2 output;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Per glyph page, the label geometry waiting to be drawn.
    std::vector<std::vector<SDL_Vertex>> pageVertices;
    std::vector<std::vector<int>> pageIndices;
};

}  // namespace desktop
