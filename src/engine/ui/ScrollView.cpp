/*
 * Scrolls a content rectangle sideways from pointer drags, by setting a position from code, or by
 * coasting. All three go through moveContent, which clamps the step and raises the event. Drag
 * handlers add up the distance actually moved in movedThisFrame; Update turns that into velocity,
 * then decays it in later frames once the drag has ended.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Below this speed coasting stops, so that it ends in a finite number of frames.
constexpr float StopSpeed = 1.0f;

}  // namespace

Rect ScrollView::viewRect() const {
    if (RectTransform* v = viewport.Get())
        return v->WorldRect();
    return RectTransform::WorldRectOf(*gameObject());
}

float ScrollView::HorizontalNormalizedPosition() const {
    RectTransform* c = content.Get();
    if (!c)
        return 0;
    Rect cr = c->WorldRect(), vr = viewRect();
    float slack = cr.width - vr.width;
    if (slack <= 0)
        return 0;
    // Content at x -50 and 300 wide in a viewport at 0 and 200 wide has slack 100, giving 0.5.
    return Clamp01((vr.x - cr.x) / slack);
}

void ScrollView::SetHorizontalNormalizedPosition(float position) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    Rect cr = c->WorldRect(), vr = viewRect();
    float slack = std::max(0.0f, cr.width - vr.width);
    float wantedX = vr.x - Clamp01(position) * slack;
    moveContent(wantedX - cr.x);
}

float ScrollView::moveContent(float dx) {
    RectTransform* c = content.Get();
    if (!c)
        return 0;
    Rect cr = c->WorldRect(), vr = viewRect();
    float x = cr.x + dx;
    if (cr.width <= vr.width) {
        x = vr.x;
    } else {
        // The bounds are in order only because the content is wider than the viewport here;
        // std::clamp needs that.
        x = std::clamp(x, vr.x + vr.width - cr.width, vr.x);
    }
    float moved = x - cr.x;
    // Content already resting at its limit raises no event.
    if (std::abs(moved) < 1e-4f)
        return 0;
    c->MoveInCanvas({moved, 0});
    onValueChanged.Invoke(NormalizedPosition());
    return moved;
}

void ScrollView::OnPointerDown(const PointerEvent&) {
    velocity = 0;
}

void ScrollView::OnBeginDrag(const PointerEvent&) {
    if (!horizontal)
        return;
    dragging = true;
    velocity = 0;
    movedThisFrame = 0;
}

void ScrollView::OnDrag(const PointerEvent& event) {
    if (!dragging)
        return;
    // Counts the clamped movement, so pulling against an edge builds up no speed.
    movedThisFrame += moveContent(event.delta.x);
}

void ScrollView::OnEndDrag(const PointerEvent&) {
    dragging = false;
}

void ScrollView::Update() {
    const float dt = static_cast<float>(engine().deltaTime());
    if (dt <= 0)
        return;
    // Input runs before Update, so this frame's drag movement is known here; its speed is what a
    // released drag carries on with.
    if (dragging || movedThisFrame != 0) {
        // A pointer held still for a frame gives 0 here, so releasing it then starts no coast.
        velocity = inertia ? movedThisFrame / dt : 0;
        movedThisFrame = 0;
        return;
    }
    if (velocity == 0)
        return;
    // The power of dt makes the decay independent of frame rate: at 0.135, speed 1000 falls to 135
    // after one second.
    velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    if (std::abs(velocity) < StopSpeed) {
        velocity = 0;
        return;
    }
    float wanted = velocity * dt;
    float moved = moveContent(wanted);
    // Running into an edge ends the coast.
    if (std::abs(moved - wanted) > 1e-3f)
        velocity = 0;
}

void ScrollView::OnDisable() {
    dragging = false;
    velocity = 0;
    movedThisFrame = 0;
}

}  // namespace engine
