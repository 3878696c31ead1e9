#pragma once
// Limits the taps on the graphic of its object to the polygon on the same object: the UI asks it, for
// every press, whether the point lies inside. Without a polygon or a rectangle every point counts.
// The polygon's points are in the rectangle's units, measured from its centre.

#include <span>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Camera;
class Graphic;
class PolygonCollider2D;
class RectTransform;
}  // namespace engine

class PolygonRaycastTarget : public engine::Component {
public:
    // The point comes in canvas units, as the input dispatcher hit-tests; the overlay canvases have no
    // event camera, so `eventCamera` is unused and may be null.
    bool IsHitLocationValid(engine::Vec2 screenPosition, const engine::Camera* eventCamera = nullptr) const;

    // Even-odd crossing test; an edge counts from its lower end up to, not including, its upper end,
    // so a point on a left edge is inside and one on a right edge is outside.
    static bool ContainsPoint(std::span<const engine::Vec2> polyPoints, engine::Vec2 p);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void filterGraphic();

    engine::Handle<engine::PolygonCollider2D> polyCollider;
    engine::Handle<engine::RectTransform> rectangle;
    engine::Handle<engine::Graphic> filtered;
};
