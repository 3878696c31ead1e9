#pragma once
// The base of everything the UI draws (images now, text labels later): a colour, whether it catches
// the pointer, and the hit test the input dispatcher asks. A graphic covers its RectTransform's
// rectangle; it does not render itself, a renderer reads it.

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // An extra test per element, given the canvas point (a circle or polygon tap area); it must not
    // change the scene.
    std::function<bool(Vec2 canvasPoint)> hitFilter;

    // Whether the point falls on what this graphic draws; by default, anywhere inside its rectangle.
    virtual bool Raycast(Vec2 canvasPoint) const;
    // Whether a pointer at the point lands here: a live raycast target whose hit test and filter accept
    // the point, under fade groups that block input.
    bool AcceptsHit(Vec2 canvasPoint) const;

    Rect WorldRect() const;
    // The colour with its alpha scaled by the fade groups above.
    Color DrawColor() const;
};

}  // namespace engine
