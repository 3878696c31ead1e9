/*
 * Turns one frame of engine state into SDL draw calls. Draw measures the output first, because the
 * conversions from world, camera and canvas points to window pixels read that stored size, then
 * paints the stage and lays the canvases over it. Pictures are copied straight to the renderer,
 * while flat shapes and fans collect in a shared vertex and index buffer that has to be flushed
 * before the next shape needs a different texture or must lie on top. The renderer's clip
 * rectangle is shared state too: the stage and each canvas set their own, and masks narrow it for
 * their children and then put it back.
 */
#include "app/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/stage/Camera.h"
#include "engine/stage/FigureAnimator.h"
#include "engine/stage/ParticleEmitter.h"
#include "engine/stage/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

using engine::Color;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace desktop {

namespace {

// Figure layers carry no size of their own: their pictures are measured at the engine's default density.
constexpr float kFigurePixelsPerUnit = engine::Sprite::DefaultPixelsPerUnit;

// Clamping comes before scaling so that the cast cannot wrap: 1.7 becomes 255, and 0.5 gives
// 127.5, which rounds to 128.
Uint8 channel(float value) {
    return static_cast<Uint8>(std::lround(engine::Clamp01(value) * 255.0f));
}

SDL_Color toSDL(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Turns counter-clockwise in axes with y up: (1, 0) by 90 degrees gives (0, 1). It must therefore
// be applied before the flip to window coordinates.
Vec2 rotate(Vec2 v, float degrees) {
    if (degrees == 0)
        return v;
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Glyphs are rasterised at a scale rounded to this step, so that resizing the window a little reuses
// the glyphs it has and the atlas grows by whole steps only.
constexpr float kGlyphScaleStep = 1.0f / 16.0f;

// A scale of 1.3 is 20.8 steps, so it becomes 21 steps, or 1.3125. The lower bound of one step
// keeps the result above zero, which drawLabel needs because it divides by it.
float glyphScale(float pixelsPerUnit) {
    return std::max(kGlyphScaleStep, std::round(pixelsPerUnit / kGlyphScaleStep) * kGlyphScaleStep);
}

// Sprites first, then figures, then particles, in the order the engine lists them: the stable sort
// below keeps that order among items at the same sorting order and depth.
struct StageItem {
    // The tag must match the real class behind `component`, since drawStage picks an unchecked
    // static_cast by it.
    enum class Kind { Sprite, Figure, Particles } kind;
    const engine::Component* component;
    int sortingOrder;
    float z;
};

}  // namespace

// The renderer is borrowed and must outlive this object, because the texture cache destroys its
// textures in its own destructor.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : renderer(renderer), textures(renderer), glyphs(renderer, engine::FontLibrary::Shared()) {}

// Goes through the camera's own screen, then fits that screen into the output, and last flips y:
// with an output 720 high, a screen y of 100 becomes 620. The result refers to the size measured
// by the latest Draw.
Vec2 SceneRenderer::WorldToWindow(const engine::Camera& camera, Vec3 world) const {
    const Vec2 onCamera = camera.WorldToScreen(world);
    const Vec2 screen = engine::Canvas::MapCanvasToScreen(onCamera, output, camera.ScreenSize());
    return {screen.x, output.y - screen.y};
}

// The canvas does its own fitting from the output size, so only the flip from y up to y down is
// left to do here.
Vec2 SceneRenderer::CanvasToWindow(const engine::Canvas& canvas, Vec2 point) const {
    const Vec2 screen = canvas.CanvasToScreen(point, output);
    return {screen.x, output.y - screen.y};
}

void SceneRenderer::Draw(const engine::Engine& engine) {
    int w = 0, h = 0;
    // Read anew each frame and in pixels, not window units, so a resized or high-density window is
    // followed without any notification.
    SDL_GetRendererOutputSize(renderer, &w, &h);
    output = {static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // A window without area has nothing to fit the stage or canvases into. The stored size is
    // already updated by then, so OutputSize reports the empty size.
    if (w <= 0 || h <= 0)
        return;
    // Flat rectangles (no texture) blend by the draw mode; textures carry their own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    drawStage(engine);
    // Each canvas paints over the stage and over the canvases before it, so the list's order
    // decides what covers what.
    for (const engine::Canvas* canvas : engine::Canvas::InDrawOrder(engine))
        drawCanvas(*canvas);
    // Lifts the last canvas's clip, so that whatever the caller draws next is not cut off by it.
    SDL_RenderSetClipRect(renderer, nullptr);
}

// The edges are rounded, not the width and height, so rectangles that share an edge also share it
// in pixels. With an output 720 high, a rectangle at y 100 and 500 high gives a clip from 120 to
// 620.
void SceneRenderer::setClip(Rect screenRect) {
    // Screen rectangles have a lower-left origin; SDL's clip has a top-left one.
    const int x0 = static_cast<int>(std::lround(screenRect.x));
    const int x1 = static_cast<int>(std::lround(screenRect.x + screenRect.width));
    const int y0 = static_cast<int>(std::lround(output.y - (screenRect.y + screenRect.height)));
    const int y1 = static_cast<int>(std::lround(output.y - screenRect.y));
    const SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_RenderSetClipRect(renderer, &clip);
}

// The base index is taken before the corners are added, so several quads can wait together: the
// second one gets the indices 4, 5, 6 and 4, 6, 7. Its two triangles share the diagonal from
// corner 0 to corner 2.
void SceneRenderer::addQuad(const Vec2 corners[4], const Vec2 uvs[4], const SDL_Color colors[4]) {
    const int base = static_cast<int>(vertices.size());
    for (int k = 0; k < 4; ++k)
        vertices.push_back({{corners[k].x, corners[k].y}, colors[k], {uvs[k].x, uvs[k].y}});
    for (int k : {0, 1, 2, 0, 2, 3})
        indices.push_back(base + k);
}

// Both buffers are emptied together, since indices count from the start of the vertices. Clearing
// keeps their capacity for the next shape. A null texture draws the vertex colours alone, and an
// empty buffer draws nothing.
void SceneRenderer::flush(SDL_Texture* texture) {
    if (!indices.empty())
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    vertices.clear();
    indices.clear();
}

// --- stage ---------------------------------------------------------------------------------------

void SceneRenderer::drawStage(const engine::Engine& engine) {
    // Without a main camera only the stage is left out; Draw still goes on to the canvases.
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        return;
    // The camera's rectangle is given on its own reference screen, so two opposite corners are
    // mapped to the output to find the area it covers there.
    const Rect pixels = camera->PixelRect();
    const Vec2 lowerLeft =
        engine::Canvas::MapCanvasToScreen({pixels.x, pixels.y}, output, camera->ScreenSize());
    const Vec2 upperRight = engine::Canvas::MapCanvasToScreen(
        {pixels.x + pixels.width, pixels.y + pixels.height}, output, camera->ScreenSize());
    const Rect stage{lowerLeft.x, lowerLeft.y, upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y};
    setClip(stage);
    const SDL_Color background = toSDL(camera->backgroundColor);
    // The background is written with full alpha and no blending, so the alpha in the camera's
    // colour has no effect.
    SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, 255);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // A null rectangle means the whole target, but the clip set above holds the fill to the stage
    // and leaves the bars black.
    SDL_RenderFillRect(renderer, nullptr);
    // Blending has to come back on, because untextured geometry takes its blend mode from the
    // renderer's draw mode.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    std::vector<StageItem> items;
    for (const engine::SpriteRenderer* sprite : engine::SpriteRenderer::CollectInDrawOrder(engine))
        items.push_back(
            {StageItem::Kind::Sprite, sprite, sprite->sortingOrder, sprite->gameObject()->WorldPosition().z});
    // Figures and particles have no sorting order of their own and use 0, so a sprite at -1 lies
    // behind them, one at 1 in front, and one at 0 is placed by depth.
    for (const engine::FigureAnimator* figure : engine.FindObjectsOfType<engine::FigureAnimator>())
        if (figure->IsActiveAndEnabled())
            items.push_back({StageItem::Kind::Figure, figure, 0, figure->gameObject()->WorldPosition().z});
    for (const engine::ParticleEmitter* emitter : engine.FindObjectsOfType<engine::ParticleEmitter>())
        if (emitter->IsActiveAndEnabled() && !emitter->Particles().empty())
            items.push_back(
                {StageItem::Kind::Particles, emitter, 0, emitter->gameObject()->WorldPosition().z});
    // The camera looks along +z, so the farther (larger z) is drawn first.
    std::stable_sort(items.begin(), items.end(), [](const StageItem& a, const StageItem& b) {
        // Depth counts only within one sorting order: an item at order 1 and z 5 is still drawn
        // after one at order 0 and z -3.
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        return a.z > b.z;
    });
    for (const StageItem& item : items) {
        switch (item.kind) {
            case StageItem::Kind::Sprite:
                drawSprite(*camera, static_cast<const engine::SpriteRenderer&>(*item.component));
                break;
            case StageItem::Kind::Figure:
                drawFigure(*camera, static_cast<const engine::FigureAnimator&>(*item.component));
                break;
            case StageItem::Kind::Particles:
                drawParticles(*camera, static_cast<const engine::ParticleEmitter&>(*item.component));
                break;
        }
    }
}

void SceneRenderer::drawWorldQuad(const engine::Camera& camera, Vec3 centre, Vec2 size, float degrees,
                                  SDL_Texture* texture, bool flipX, Color color) {
    // Only an exact zero size is dropped. A negative size, which a negative world scale produces,
    // goes on and is handled below.
    if (color.a <= 0 || size.x == 0 || size.y == 0)
        return;
    const Vec2 half{size.x / 2, size.y / 2};
    if (texture) {
        // Pictures go through the renderer's own copy: the software renderer's textured geometry
        // crashes on large pictures that reach past the window's edge.
        const Vec2 low = WorldToWindow(camera, {centre.x - half.x, centre.y - half.y, centre.z});
        const Vec2 high = WorldToWindow(camera, {centre.x + half.x, centre.y + half.y, centre.z});
        // The flip of y gives the upper corner the smaller window y, and a negative size swaps the
        // corners, so the smaller coordinate and the absolute distance are taken to get a proper
        // rectangle.
        const SDL_FRect target{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                               std::abs(high.y - low.y)};
        const SDL_Color c = toSDL(color);
        // The tint is set on the texture itself, which the cache hands to every user of the same
        // picture. It is therefore put back to white and opaque after the copy, or the next user
        // would inherit it.
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        // The stage turns counter-clockwise with y up; the window's y points down.
        SDL_RenderCopyExF(renderer, texture, nullptr, &target, -static_cast<double>(degrees), nullptr,
                          flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        return;
    }
    const Vec2 local[4] = {{-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}};
    Vec2 corners[4];
    for (int k = 0; k < 4; ++k) {
        // The turn happens in world units around the centre, before each corner is mapped, so the
        // flipped y of the window does not reverse it.
        const Vec2 offset = rotate(local[k], degrees);
        corners[k] = WorldToWindow(camera, {centre.x + offset.x, centre.y + offset.y, centre.z});
    }
    const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const SDL_Color c = toSDL(color);
    const SDL_Color colors[4] = {c, c, c, c};
    addQuad(corners, uvs, colors);
    // Drawn at once and not left pending, because the next stage item may be a picture copied
    // directly, which would otherwise end up beneath this rectangle.
    flush(nullptr);
}

void SceneRenderer::drawSprite(const engine::Camera& camera, const engine::SpriteRenderer& sprite) {
    // An empty name means there is nothing to show, unlike a name whose picture cannot be loaded.
    if (sprite.sprite.empty())
        return;
    const engine::GameObject& object = *sprite.gameObject();
    const Vec3 scale = object.WorldScale();
    // A missing picture still shows where it would be, as a rectangle in its tint.
    const Texture& texture = textures.Get(sprite.sprite);
    drawWorldQuad(camera, object.WorldPosition(), {sprite.size.x * scale.x, sprite.size.y * scale.y},
                  object.worldRotationZ(), texture.texture, sprite.flipX, sprite.color);
}

void SceneRenderer::drawFigure(const engine::Camera& camera, const engine::FigureAnimator& figure) {
    const engine::GameObject& object = *figure.gameObject();
    const Vec3 origin = object.WorldPosition();
    const Vec3 scale = object.WorldScale();
    const float degrees = object.worldRotationZ();
    // Layers are painted in list order, so a later one covers those before it.
    for (const engine::FigureLayerPose& pose : figure.Layers()) {
        const Texture& texture = textures.Get(pose.sprite);
        // Without its picture a layer has no size to stand in for.
        if (!texture.texture)
            continue;
        // The offset is scaled first and turned second, so layers stay attached when the figure
        // turns: an offset of (1, 0) at scale 2 and 90 degrees ends at (0, 2).
        const Vec2 offset = rotate({pose.offset.x * scale.x, pose.offset.y * scale.y}, degrees);
        // Pixels become world units through the density, then both scales apply. At a density of
        // 100, say, a picture 300 pixels wide with a pose scale of 0.5 and an object scale of 2
        // would be 3 units wide.
        const Vec2 size{static_cast<float>(texture.width) / kFigurePixelsPerUnit * pose.scale.x * scale.x,
                        static_cast<float>(texture.height) / kFigurePixelsPerUnit * pose.scale.y * scale.y};
        // White leaves the picture's colours as they are, so the pose can only fade it. Every
        // layer takes the figure's own depth and rotation.
        drawWorldQuad(camera, {origin.x + offset.x, origin.y + offset.y, origin.z}, size, degrees,
                      texture.texture, false, {1, 1, 1, pose.alpha});
    }
}

// All visible particles of an emitter gather in one buffer and go out in a single call, later ones
// over earlier ones. They are flat squares that always stand upright, with `size` as the side in
// world units.
void SceneRenderer::drawParticles(const engine::Camera& camera, const engine::ParticleEmitter& emitter) {
    for (const engine::Particle& particle : emitter.Particles()) {
        if (particle.color.a <= 0 || particle.size <= 0)
            continue;
        const Vec3 at = emitter.WorldPositionOf(particle);
        const Vec2 half{particle.size / 2, particle.size / 2};
        const Vec2 local[4] = {{-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}};
        Vec2 corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = WorldToWindow(camera, {at.x + local[k].x, at.y + local[k].y, at.z});
        const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        const SDL_Color c = toSDL(particle.color);
        const SDL_Color colors[4] = {c, c, c, c};
        addQuad(corners, uvs, colors);
    }
    flush(nullptr);
}

// --- canvases ------------------------------------------------------------------------------------

void SceneRenderer::drawCanvas(const engine::Canvas& canvas) {
    // The clip must be set before the walk, because masks further down intersect with whatever
    // clip is current.
    setClip(canvas.ScreenViewport(output));
    drawCanvasObject(canvas, *canvas.gameObject());
}

void SceneRenderer::drawCanvasObject(const engine::Canvas& canvas, const engine::GameObject& object) {
    // Returning here also skips the children, so an inactive object hides its whole subtree.
    if (!object.ActiveInHierarchy())
        return;
    // An object's own components are drawn before its children, so children appear on top of their
    // parent.
    for (const auto& component : object.Components()) {
        if (!component->IsActiveAndEnabled())
            continue;
        if (auto* image = dynamic_cast<const engine::Image*>(component.get()))
            drawImage(canvas, *image);
        else if (auto* label = dynamic_cast<engine::RichTextLabel*>(component.get()))
            drawLabel(canvas, *label);
    }
    // The mask is applied only after the object's own components are drawn, so it cuts the
    // children but not the object itself.
    const auto* mask = object.GetComponent<engine::RectMask>();
    const bool masks = mask && mask->IsActiveAndEnabled();
    SDL_Rect outer{};
    if (masks) {
        // The current clip is kept both for restoring it later and for nesting: with an outer clip
        // from x 0 to 400 and a mask from 300 to 600, only 300 to 400 stays open.
        SDL_RenderGetClipRect(renderer, &outer);
        const Rect rect = engine::RectTransform::WorldRectOf(object);
        const Vec2 a = CanvasToWindow(canvas, {rect.x, rect.y + rect.height});
        const Vec2 b = CanvasToWindow(canvas, {rect.x + rect.width, rect.y});
        const SDL_Rect own{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                           static_cast<int>(std::lround(b.x - a.x)),
                           static_cast<int>(std::lround(b.y - a.y))};
        SDL_Rect inner{};
        // With no overlap nothing below can show. The clip has not been changed yet, so there is
        // nothing to restore on this way out.
        if (!SDL_IntersectRect(&own, &outer, &inner))
            return;
        SDL_RenderSetClipRect(renderer, &inner);
    }
    // Only an enabled nested canvas is left out. If the canvas component is disabled on an active
    // object, its subtree is drawn as part of this canvas.
    for (const auto& child : object.Children()) {
        // A canvas inside a canvas is drawn in its own turn.
        if (const auto* nested = child->GetComponent<engine::Canvas>();
            nested && nested->IsActiveAndEnabled())
            continue;
        drawCanvasObject(canvas, *child);
    }
    // Siblings visited after this object must see the clip as it was before the mask.
    if (masks)
        SDL_RenderSetClipRect(renderer, &outer);
}

void SceneRenderer::drawImage(const engine::Canvas& canvas, const engine::Image& image) {
    const Color color = image.DrawColor();
    if (color.a <= 0)
        return;
    const Rect rect = image.WorldRect();
    if (rect.width == 0 || rect.height == 0)
        return;
    // No sprite, or a missing one, draws a flat rectangle in the image's colour.
    SDL_Texture* texture = textures.Get(image.sprite).texture;
    const SDL_Color c = toSDL(color);
    const float fill = image.FillAmount();

    // A full radial fill skips the fan and takes the plain rectangle path below.
    if (image.fillMethod == engine::FillMethod::Radial360 && fill < 1) {
        if (fill <= 0)
            return;
        // A fan from the centre, from the top clockwise, with the rectangle's corners as extra points so
        // that its outline stays exact.
        const Vec2 centre = rect.Center();
        const float hw = rect.width / 2, hh = rect.height / 2;
        // Follows a ray from the centre, at an angle measured clockwise from the top, to the
        // nearer side. In a rectangle 100 wide and 60 high, a quarter turn gives the direction (1,
        // 0) and a distance of 50, the middle of the right side. The huge distance stands in for
        // sides the ray runs parallel to, avoiding a division by zero.
        auto boundary = [&](float angle) {
            const Vec2 d{std::sin(angle), std::cos(angle)};
            const float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
            const float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
            const float t = std::min(tx, ty);
            return Vec2{centre.x + d.x * t, centre.y + d.y * t};
        };
        const float twoPi = 2 * std::numbers::pi_v<float>;
        const float sweep = fill * twoPi;
        // The angles must rise, since each triangle joins neighbouring entries. A square filled to
        // one half gets 0, 45, 135 and 180 degrees, which makes three triangles. The strict
        // comparison keeps a sweep that ends on a corner from adding that point twice.
        std::vector<float> angles{0};
        const float cornerAngle = std::atan2(hw, hh);  // from the top to the upper-right corner
        for (float corner : {cornerAngle, std::numbers::pi_v<float> - cornerAngle,
                             std::numbers::pi_v<float> + cornerAngle, twoPi - cornerAngle})
            if (corner < sweep)
                angles.push_back(corner);
        angles.push_back(sweep);
        // Picture coordinates run downwards, hence the inverted y. The division is covered by the
        // zero-size check at the top.
        auto uvOf = [&](Vec2 p) {
            return Vec2{(p.x - rect.x) / rect.width, 1 - (p.y - rect.y) / rect.height};
        };
        const Vec2 centreWindow = CanvasToWindow(canvas, centre);
        const Vec2 centreUV = uvOf(centre);
        const int centreIndex = static_cast<int>(vertices.size());
        vertices.push_back({{centreWindow.x, centreWindow.y}, c, {centreUV.x, centreUV.y}});
        for (std::size_t k = 0; k < angles.size(); ++k) {
            const Vec2 p = boundary(angles[k]);
            const Vec2 at = CanvasToWindow(canvas, p), uv = uvOf(p);
            vertices.push_back({{at.x, at.y}, c, {uv.x, uv.y}});
            // The first outline point only opens the fan; each later one closes a triangle with
            // the centre and the point before it.
            if (k > 0) {
                const int last = static_cast<int>(vertices.size()) - 1;
                indices.insert(indices.end(), {centreIndex, last - 1, last});
            }
        }
        // The tint travels in the vertices here, so the texture's own colour state is not touched.
        flush(texture);
        return;
    }

    // A partial fill crops the picture and does not squeeze it. Horizontal fills keep the left
    // part; vertical ones keep the bottom part, because y points up and the rectangle's lower edge
    // stays put.
    Rect shown = rect;
    float u1 = 1, v0 = 0;
    if (image.fillMethod == engine::FillMethod::Horizontal && fill < 1) {
        shown.width = rect.width * fill;
        u1 = fill;
    } else if (image.fillMethod == engine::FillMethod::Vertical && fill < 1) {
        shown.height = rect.height * fill;
        v0 = 1 - fill;
    }
    // Catches a fill of zero, which leaves the rectangle without width or height.
    if (shown.width <= 0 || shown.height <= 0)
        return;
    // Rectangles go through the renderer's copy and fill, which the software renderer does far faster
    // than textured triangles.
    const Vec2 a = CanvasToWindow(canvas, {shown.x, shown.y + shown.height});
    const Vec2 b = CanvasToWindow(canvas, {shown.x + shown.width, shown.y});
    const SDL_FRect target{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    if (!texture) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer, &target);
        return;
    }
    const Texture& picture = textures.Get(image.sprite);
    // For a picture 400 pixels high and a vertical fill of 0.25, v0 is 0.75, so the source starts
    // at row 300 and is 100 rows high. The minimum of one pixel keeps a very small fill from
    // asking for an empty source.
    const SDL_Rect source{
        0, static_cast<int>(std::lround(v0 * static_cast<float>(picture.height))),
        std::max(1, static_cast<int>(std::lround(u1 * static_cast<float>(picture.width)))),
        std::max(1, static_cast<int>(std::lround((1 - v0) * static_cast<float>(picture.height))))};
    // A negative horizontal scale (a right-hand message bubble) mirrors the picture.
    const auto* layout = image.gameObject()->GetComponent<engine::RectTransform>();
    // Compares where two local points land, so it goes by the mapped direction of the x axis. An
    // image without a RectTransform is not mirrored.
    const bool mirrored = layout && layout->LocalToCanvas({1, 0}).x < layout->LocalToCanvas({0, 0}).x;
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(renderer, texture, &source, &target, 0, nullptr,
                      mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

// Works in two passes: glyph quads are sorted into one buffer per atlas page and line quads into
// another, and then each buffer is drawn with a single call.
void SceneRenderer::drawLabel(const engine::Canvas& canvas, engine::RichTextLabel& label) {
    const auto* rect = label.gameObject()->GetComponent<engine::RectTransform>();
    if (!rect)
        return;
    const float fade = engine::FadeGroup::AlphaAt(*label.gameObject());
    if (fade <= 0)
        return;
    // The drawn meshes supply the colours and current positions, while the text info supplies the
    // layout and the rest positions they are compared with.
    const std::vector<engine::MeshInfo>& drawn = label.DrawMeshes();
    const engine::TextInfo& info = label.GetTextInfo();
    const engine::FontFamily family = label.Font();

    // Label units to window pixels, for the size glyphs are rasterised at.
    const Vec2 o = rect->LocalToCanvas({0, 0});
    // The length of a mapped unit vector gives the scale even when the label is rotated.
    const float labelScale = (rect->LocalToCanvas({1, 0}) - o).Length();
    const float scale = glyphScale(labelScale * canvas.ScaleFactor(output));
    auto toWindow = [&](Vec2 local) { return CanvasToWindow(canvas, rect->LocalToCanvas(local)); };

    pageVertices.resize(static_cast<std::size_t>(glyphs.PageCount()));
    pageIndices.resize(static_cast<std::size_t>(glyphs.PageCount()));
    std::vector<SDL_Vertex> lineVertices;
    std::vector<int> lineIndices;
    // Does the same as addQuad, but into buffers chosen by the caller, since several textures are
    // being collected at once.
    auto push = [](std::vector<SDL_Vertex>& vs, std::vector<int>& is, const Vec2 corners[4],
                   const Vec2 uvs[4], const SDL_Color colors[4]) {
        const int base = static_cast<int>(vs.size());
        for (int k = 0; k < 4; ++k)
            vs.push_back({{corners[k].x, corners[k].y}, colors[k], {uvs[k].x, uvs[k].y}});
        for (int k : {0, 1, 2, 0, 2, 3})
            is.push_back(base + k);
    };

    for (const engine::CharacterInfo& ci : info.characterInfo) {
        if (!ci.isVisible || !ci.isWithinLimit)
            continue;
        // A negative material index turns into a huge unsigned number, so the range check below
        // rejects it as well.
        const auto material = static_cast<std::size_t>(ci.materialIndex);
        if (material >= drawn.size() || material >= info.meshInfo.size())
            continue;
        const engine::MeshInfo& mesh = drawn[material];
        const engine::MeshInfo& rest = info.meshInfo[material];
        // Index of the first of the character's four vertices, which run bottom-left, top-left,
        // top-right, bottom-right.
        const auto v = static_cast<std::size_t>(ci.vertexIndex);
        if (v + 3 >= mesh.vertices.size() || v + 3 >= rest.vertices.size() || v + 3 >= mesh.colors.size())
            continue;
        SDL_Color colors[4];
        // Visibility is judged after rounding to a byte: an alpha of 0.001 becomes 0, and such a
        // character costs neither a glyph lookup nor its lines.
        bool shown = false;
        for (int k = 0; k < 4; ++k) {
            Color c = mesh.colors[v + static_cast<std::size_t>(k)];
            c.a *= fade;
            colors[k] = toSDL(c);
            shown = shown || colors[k].a > 0;
        }
        if (!shown)
            continue;

        // The drawn quad may have been moved off its rest place (wave text); a point of the rest ink box
        // goes where the same fraction of the drawn quad is.
        const Vec3 r0 = rest.vertices[v], r2 = rest.vertices[v + 2];
        const Vec3 d[4] = {mesh.vertices[v], mesh.vertices[v + 1], mesh.vertices[v + 2],
                           mesh.vertices[v + 3]};
        const float restWidth = r2.x - r0.x, restHeight = r2.y - r0.y;
        // With a rest box from (0, 0) to (10, 10) and a drawn quad 4 units higher, the point (5,
        // 5) has the fractions 0.5 and 0.5 and lands at (5, 9). A rest box without width or height
        // has no fractions to take, so the point just moves along with the bottom-left corner.
        auto place = [&](Vec2 p) {
            if (std::abs(restWidth) < 1e-6f || std::abs(restHeight) < 1e-6f)
                return Vec2{p.x + d[0].x - r0.x, p.y + d[0].y - r0.y};
            const float s = (p.x - r0.x) / restWidth, t = (p.y - r0.y) / restHeight;
            // Bilinear over bottom-left, top-left, top-right, bottom-right.
            const Vec2 bottom = engine::Lerp(Vec2{d[0].x, d[0].y}, Vec2{d[3].x, d[3].y}, s);
            const Vec2 top = engine::Lerp(Vec2{d[1].x, d[1].y}, Vec2{d[2].x, d[2].y}, s);
            return engine::Lerp(bottom, top, t);
        };

        const engine::FontFaceId face = family.Face(ci.bold, ci.italic);
        const AtlasGlyph& glyph = glyphs.Get(face, ci.pointSize * scale, ci.character);
        // A negative page means there is no glyph image to draw. The lines below are still added,
        // so an underline can continue beneath such a character.
        if (glyph.page >= 0) {
            // Looking up a glyph can open a new atlas page after the buffers were sized, so they
            // grow here on demand.
            if (static_cast<std::size_t>(glyph.page) >= pageVertices.size()) {
                pageVertices.resize(static_cast<std::size_t>(glyph.page) + 1);
                pageIndices.resize(static_cast<std::size_t>(glyph.page) + 1);
            }
            // Glyph measurements are in rasterised pixels and are divided by the scale to return
            // to label units: at scale 2, a glyph 24 pixels wide covers 12 units.
            const float left = ci.origin + static_cast<float>(glyph.left) / scale;
            const float top = ci.baseline + static_cast<float>(glyph.top) / scale;
            const float right = left + static_cast<float>(glyph.width) / scale;
            const float bottom = top - static_cast<float>(glyph.height) / scale;
            const Vec2 corners[4] = {toWindow(place({left, bottom})), toWindow(place({left, top})),
                                     toWindow(place({right, top})), toWindow(place({right, bottom}))};
            const Vec2 uvs[4] = {
                {glyph.u0, glyph.v1}, {glyph.u0, glyph.v0}, {glyph.u1, glyph.v0}, {glyph.u1, glyph.v1}};
            const auto page = static_cast<std::size_t>(glyph.page);
            push(pageVertices[page], pageIndices[page], corners, uvs, colors);
        }

        // Underline and strike-through run along the pen's advance, following the character.
        const float thickness = std::max(ci.pointSize * 0.06f, 1.0f / scale);
        // The heights are fractions of the point size measured from the baseline: at size 50 the
        // underline lies 6 units below it and the strike-through 14 above.
        for (auto [on, height] : {std::pair{ci.underline, -0.12f}, std::pair{ci.strikethrough, 0.28f}}) {
            if (!on)
                continue;
            const float y = ci.baseline + height * ci.pointSize;
            const float x0 = ci.origin, x1 = ci.origin + ci.advance;
            // Lines take only the movement of the bottom-left corner, so they are shifted with a
            // moved character but not stretched like its glyph.
            const Vec2 shift{d[0].x - r0.x, d[0].y - r0.y};
            const Vec2 corners[4] = {
                toWindow(Vec2{x0, y - thickness / 2} + shift), toWindow(Vec2{x0, y + thickness / 2} + shift),
                toWindow(Vec2{x1, y + thickness / 2} + shift), toWindow(Vec2{x1, y - thickness / 2} + shift)};
            const Vec2 uvs[4] = {};
            push(lineVertices, lineIndices, corners, uvs, colors);
        }
    }

    for (std::size_t page = 0; page < pageVertices.size(); ++page) {
        if (!pageIndices[page].empty())
            SDL_RenderGeometry(renderer, glyphs.Page(static_cast<int>(page)), pageVertices[page].data(),
                               static_cast<int>(pageVertices[page].size()), pageIndices[page].data(),
                               static_cast<int>(pageIndices[page].size()));
        // These buffers are members reused by the next label, so leftovers would be drawn again
        // there.
        pageVertices[page].clear();
        pageIndices[page].clear();
    }
    // Lines go last and so lie over the glyphs; they have no texture and could not share a page's
    // call.
    if (!lineIndices.empty())
        SDL_RenderGeometry(renderer, nullptr, lineVertices.data(), static_cast<int>(lineVertices.size()),
                           lineIndices.data(), static_cast<int>(lineIndices.size()));
}

}  // namespace desktop
