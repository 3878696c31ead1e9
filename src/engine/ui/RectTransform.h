#pragma once
// The layout rectangle of a UI object: anchors in the parent's rectangle, a pivot, an offset from the
// anchors and a size delta. Rectangles in canvas units are computed on demand from the parent chain up
// to the canvas, so nothing runs per frame. It ignores rotation and transform.localPosition (the anchored
// position places a UI object); the object's local scale scales it about its pivot.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent's rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of its own rectangle
    Vec2 anchoredPosition;   // of the pivot, from the anchor point the pivot picks between the anchors
    Vec2 sizeDelta{100, 100};

    // Its rectangle in its own units, relative to the pivot.
    Rect LocalRect() const;
    // Its rectangle in canvas units.
    Rect WorldRect() const;
    Vec2 Size() const;

    // Sizes keep the current anchors: the size delta absorbs the difference.
    void SetSize(Vec2 size);
    void SetWidth(float width);
    void SetHeight(float height);
    void SetAnchoredX(float x) { anchoredPosition.x = x; }
    void SetAnchoredY(float y) { anchoredPosition.y = y; }
    // Fills the parent's rectangle exactly.
    void StretchToParent();
    // Shifts the rectangle by a distance in canvas units, whatever the scale of the parents.
    void MoveInCanvas(Vec2 canvasDelta);

    // Canvas units to its own units relative to the pivot, and back.
    Vec2 CanvasToLocal(Vec2 canvasPoint) const;
    Vec2 LocalToCanvas(Vec2 localPoint) const;

    // The rectangle an object covers in canvas units: its own RectTransform's, or its parent's when it
    // has none; the canvas object covers the whole canvas.
    static Rect WorldRectOf(const GameObject& object);

    // An object's place in its parent, for code that moves UI and stage objects alike: a UI object's
    // anchored position (with the transform's z), any other object's local position.
    static Vec3 LocalPositionOf(const GameObject& object);
    static void SetLocalPositionOf(GameObject& object, Vec3 position);
};

}  // namespace engine
