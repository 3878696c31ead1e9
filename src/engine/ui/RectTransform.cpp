/*
 * Computes where UI objects lie in the canvas. frameOf() walks up the parents to a canvas, or past
 * the root, and on the way back composes each object's pivot position, scale and local rectangle;
 * toCanvas() turns the result into a canvas rectangle. Nothing is cached, so a query reflects the
 * current fields of the whole chain and costs one step per ancestor. The setters use the parent's
 * frame to convert a wanted size or movement into sizeDelta or anchoredPosition.
 */
#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Where an object's local space sits in the canvas: the pivot's canvas position, the canvas units per
// local unit and its rectangle in local units around the pivot.
struct Frame {
    Vec2 pivot;
    Vec2 scale{1, 1};
    Rect local;
};

Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Places the canvas with its lower-left corner at the origin whatever its pivot. For a size of 800
// by 600 and a pivot of 0.5, the pivot lies at (400, 300) and the local rectangle starts at (-400,
// -300).
Frame rootFrame(Vec2 size, Vec2 pivot) {
    Frame f;
    f.pivot = mul(pivot, size);
    f.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return f;
}

Vec2 rectSize(const RectTransform& rt, const Frame& parent) {
    Vec2 span = rt.anchorMax - rt.anchorMin;
    return mul(span, {parent.local.width, parent.local.height}) + rt.sizeDelta;
}

Frame frameOf(const GameObject* object) {
    // Objects outside any canvas lay out in a canvas of the default size.
    if (!object)
        return rootFrame(Canvas::DefaultReferenceResolution, {0, 0});
    const auto* rt = object->GetComponent<RectTransform>();
    if (const auto* canvas = object->GetComponent<Canvas>())
        return rootFrame(canvas->referenceResolution, rt ? rt->pivot : Vec2{0.5f, 0.5f});

    Frame parent = frameOf(object->Parent());
    Vec2 ownScale{object->transform.localScale.x, object->transform.localScale.y};
    // An object without a RectTransform passes its parent's rectangle and pivot on to its children
    // and adds only its own scale.
    if (!rt) {
        parent.scale = mul(parent.scale, ownScale);
        return parent;
    }
    const Rect& p = parent.local;
    Vec2 anchorLow{p.x + rt->anchorMin.x * p.width, p.y + rt->anchorMin.y * p.height};
    Vec2 anchorHigh{p.x + rt->anchorMax.x * p.width, p.y + rt->anchorMax.y * p.height};
    // The pivot picks the point between the two anchors from which anchoredPosition counts. In a
    // parent reaching from -100 to 100, anchors 0 and 1 with a pivot of 0.25 give -50.
    Vec2 anchorPoint{Lerp(anchorLow.x, anchorHigh.x, rt->pivot.x),
                     Lerp(anchorLow.y, anchorHigh.y, rt->pivot.y)};
    Vec2 localPivot = anchorPoint + rt->anchoredPosition;

    Vec2 size = rectSize(*rt, parent);
    Frame f;
    // The offset is in the parent's units, so it takes the parent's scale; the object's own scale
    // enters only in f.scale and therefore leaves its pivot in place.
    f.pivot = parent.pivot + mul(parent.scale, localPivot);
    f.scale = mul(parent.scale, ownScale);
    f.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    return f;
}

Rect toCanvas(const Frame& f) {
    Rect r{f.pivot.x + f.scale.x * f.local.x, f.pivot.y + f.scale.y * f.local.y, f.scale.x * f.local.width,
           f.scale.y * f.local.height};
    // A negative scale mirrors the rectangle; keep the lower-left corner and positive sizes.
    if (r.width < 0) {
        // For example, a pivot at 100, a scale of -1 and a local range from -50 to 50 give x 150
        // and width -100, which becomes x 50 and width 100.
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

// A scale of zero flattens an axis and cannot be inverted, so conversions answer 0 there instead
// of infinity or NaN.
float divideOrZero(float a, float b) {
    return b != 0 ? a / b : 0;
}

}  // namespace

Rect RectTransform::LocalRect() const {
    return frameOf(gameObject()).local;
}

Rect RectTransform::WorldRect() const {
    return toCanvas(frameOf(gameObject()));
}

Vec2 RectTransform::Size() const {
    Rect r = LocalRect();
    return {r.width, r.height};
}

void RectTransform::SetSize(Vec2 size) {
    // The canvas object's size is the reference resolution; it has nothing to set.
    if (gameObject()->GetComponent<Canvas>())
        return;
    Frame parent = frameOf(gameObject()->Parent());
    // The anchors already span part of the parent. In a parent 200 wide, anchors 0 and 1 with a
    // wanted width of 150 give a delta of -50.
    sizeDelta = size - mul(anchorMax - anchorMin, {parent.local.width, parent.local.height});
}

void RectTransform::SetWidth(float width) {
    SetSize({width, Size().y});
}

void RectTransform::SetHeight(float height) {
    SetSize({Size().x, height});
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

void RectTransform::MoveInCanvas(Vec2 canvasDelta) {
    if (gameObject()->GetComponent<Canvas>())
        return;
    Frame parent = frameOf(gameObject()->Parent());
    // anchoredPosition is in the parent's units, so the distance is divided by the parent's scale:
    // 10 canvas units under a scale of 2 move it by 5.
    anchoredPosition = anchoredPosition + Vec2{divideOrZero(canvasDelta.x, parent.scale.x),
                                               divideOrZero(canvasDelta.y, parent.scale.y)};
}

Vec2 RectTransform::CanvasToLocal(Vec2 canvasPoint) const {
    Frame f = frameOf(gameObject());
    Vec2 d = canvasPoint - f.pivot;
    return {divideOrZero(d.x, f.scale.x), divideOrZero(d.y, f.scale.y)};
}

Vec2 RectTransform::LocalToCanvas(Vec2 localPoint) const {
    Frame f = frameOf(gameObject());
    return f.pivot + mul(f.scale, localPoint);
}

Rect RectTransform::WorldRectOf(const GameObject& object) {
    return toCanvas(frameOf(&object));
}

Vec3 RectTransform::LocalPositionOf(const GameObject& object) {
    if (const auto* rect = object.GetComponent<RectTransform>())
        return {rect->anchoredPosition.x, rect->anchoredPosition.y, object.transform.localPosition.z};
    return object.transform.localPosition;
}

void RectTransform::SetLocalPositionOf(GameObject& object, Vec3 position) {
    if (auto* rect = object.GetComponent<RectTransform>()) {
        rect->anchoredPosition = {position.x, position.y};
        object.transform.localPosition.z = position.z;
        return;
    }
    object.transform.localPosition = position;
}

}  // namespace engine
