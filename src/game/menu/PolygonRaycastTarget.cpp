/*
 * Puts a filter on the graphic that answers each hit test with IsHitLocationValid, which turns the
 * canvas point into the polygon's space and hands it to ContainsPoint. The filter is set on
 * enable, or in Start if no graphic was found by then, and taken off again on disable.
 */
#include "game/menu/PolygonRaycastTarget.h"

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/RectTransform.h"

void PolygonRaycastTarget::Awake() {
    polyCollider = gameObject()->GetComponent<engine::PolygonCollider2D>();
    rectangle = gameObject()->GetComponent<engine::RectTransform>();
}

void PolygonRaycastTarget::OnEnable() {
    filterGraphic();
}

void PolygonRaycastTarget::Start() {
    // The scene may add the shape or the graphic after this component; they are there by the first frame.
    if (!polyCollider)
        polyCollider = gameObject()->GetComponent<engine::PolygonCollider2D>();
    if (!rectangle)
        rectangle = gameObject()->GetComponent<engine::RectTransform>();
    if (!filtered)
        filterGraphic();
}

void PolygonRaycastTarget::filterGraphic() {
    engine::Graphic* graphic = gameObject()->GetComponent<engine::Graphic>();
    if (!graphic)
        return;
    // The filter holds a handle, not a bare pointer, because the graphic may outlive this
    // component; once the handle is empty, every point counts.
    engine::Handle<PolygonRaycastTarget> self(this);
    graphic->hitFilter = [self](engine::Vec2 canvasPoint) {
        const PolygonRaycastTarget* target = self.Get();
        return !target || target->IsHitLocationValid(canvasPoint);
    };
    filtered = graphic;
}

void PolygonRaycastTarget::OnDisable() {
    // A disabled filter lets every tap through, as an absent one does.
    if (engine::Graphic* graphic = filtered.Get())
        graphic->hitFilter = nullptr;
    filtered.Reset();
}

bool PolygonRaycastTarget::IsHitLocationValid(engine::Vec2 screenPosition, const engine::Camera*) const {
    const engine::PolygonCollider2D* polygon = polyCollider.Get();
    const engine::RectTransform* rect = rectangle.Get();
    if (!polygon || !rect)
        return true;
    engine::Vec2 local = rect->CanvasToLocal(screenPosition);
    const engine::Vec2 size = rect->Size();
    // Shifts the origin from the pivot to the centre: with pivot x 0 and width 100, a point on the
    // left edge goes from 0 to -50.
    local.x += (rect->pivot.x - 0.5f) * size.x;
    local.y += (rect->pivot.y - 0.5f) * size.y;
    return ContainsPoint(polygon->points, local);
}

bool PolygonRaycastTarget::ContainsPoint(std::span<const engine::Vec2> polyPoints, engine::Vec2 p) {
    bool inside = false;
    const std::size_t count = polyPoints.size();
    // With no points, j wraps round to a huge value but is never used, as the loop does not run,
    // and the result is false.
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const engine::Vec2 a = polyPoints[i];
        const engine::Vec2 b = polyPoints[j];
        const bool spans = (p.y >= a.y && p.y < b.y) || (p.y >= b.y && p.y < a.y);
        // A horizontal edge never spans, so the division by b.y - a.y is never by zero.
        if (spans && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
