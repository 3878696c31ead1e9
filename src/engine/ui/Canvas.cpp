/*
 * Fits a fixed reference resolution into a window with one uniform scale and centred bars, and
 * converts points both ways. The viewport and both conversions take scale and offset from the same
 * two helpers, so they agree on where the canvas lies.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

namespace {

float fitScale(Vec2 screenSize, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0)
        return 0;
    // The smaller ratio lets the whole reference fit: 1920 × 1080 in a 1600 × 1200 window gives
    // min(0.833, 1.111) = 0.833, with bars above and below.
    return std::min(screenSize.x / reference.x, screenSize.y / reference.y);
}

Vec2 barOffset(Vec2 screenSize, Vec2 reference, float scale) {
    // Half of what the scaled reference leaves free: in that window it is 900 high, so y starts at
    // (1200 - 900) / 2 = 150.
    return {(screenSize.x - reference.x * scale) / 2, (screenSize.y - reference.y * scale) / 2};
}

}  // namespace

float Canvas::ScaleFactor(Vec2 screenSize) const {
    return fitScale(screenSize, referenceResolution);
}

Vec2 Canvas::ScreenToCanvas(Vec2 screenPoint, Vec2 screenSize) const {
    return MapScreenToCanvas(screenPoint, screenSize, referenceResolution);
}

Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint, Vec2 screenSize) const {
    return MapCanvasToScreen(canvasPoint, screenSize, referenceResolution);
}

Rect Canvas::ScreenViewport(Vec2 screenSize) const {
    float scale = fitScale(screenSize, referenceResolution);
    Vec2 offset = barOffset(screenSize, referenceResolution, scale);
    return {offset.x, offset.y, referenceResolution.x * scale, referenceResolution.y * scale};
}

Vec2 Canvas::MapScreenToCanvas(Vec2 screenPoint, Vec2 screenSize, Vec2 referenceResolution) {
    float scale = fitScale(screenSize, referenceResolution);
    // A window of no size maps nothing; pass the point through rather than divide by zero.
    if (scale <= 0)
        return screenPoint;
    Vec2 offset = barOffset(screenSize, referenceResolution, scale);
    return (screenPoint - offset) * (1 / scale);
}

Vec2 Canvas::MapCanvasToScreen(Vec2 canvasPoint, Vec2 screenSize, Vec2 referenceResolution) {
    float scale = fitScale(screenSize, referenceResolution);
    // With a scale of 0 every point lands at half the window size.
    return canvasPoint * scale + barOffset(screenSize, referenceResolution, scale);
}

std::vector<Canvas*> Canvas::InDrawOrder(const Engine& engine) {
    auto canvases = engine.FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](Canvas* c) { return !c->IsActiveAndEnabled(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

}  // namespace engine
