#pragma once
// The root of a UI tree: its rectangle is the reference resolution (lower-left origin, y up), whatever
// the window size, and a window is mapped onto it by scaling to fit with letterbox bars. Canvases are
// drawn and hit-tested by sort order, then scene order. It draws nothing itself and has no layout.

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Engine;

class Canvas : public Component {
public:
    static constexpr Vec2 DefaultReferenceResolution{1920, 1080};

    Vec2 referenceResolution = DefaultReferenceResolution;
    int sortOrder = 0;  // higher is drawn later, on top

    Rect RootRect() const { return {0, 0, referenceResolution.x, referenceResolution.y}; }

    // Window pixels per canvas unit when the canvas is fitted into a window of that size.
    float ScaleFactor(Vec2 screenSize) const;
    // Screen positions are window pixels with the origin at the lower-left corner.
    Vec2 ScreenToCanvas(Vec2 screenPoint, Vec2 screenSize) const;
    Vec2 CanvasToScreen(Vec2 canvasPoint, Vec2 screenSize) const;
    // Where the canvas lands in the window; the rest are the bars.
    Rect ScreenViewport(Vec2 screenSize) const;

    static Vec2 MapScreenToCanvas(Vec2 screenPoint, Vec2 screenSize, Vec2 referenceResolution);
    static Vec2 MapCanvasToScreen(Vec2 canvasPoint, Vec2 screenSize, Vec2 referenceResolution);

    // The enabled canvases on active objects, first drawn first.
    static std::vector<Canvas*> InDrawOrder(const Engine& engine);
};

}  // namespace engine
