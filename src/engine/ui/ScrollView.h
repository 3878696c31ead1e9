#pragma once
// A horizontal scroll area: dragging moves the content rectangle sideways inside the viewport, never
// past its edges, and a released drag may coast to a stop (inertia, stepped with the game's frame time).
// Content narrower than the viewport sits at its left edge. It has no vertical scrolling, elastic
// overshoot or scroll bars.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/InputEvents.h"

namespace engine {

class RectTransform;

class ScrollView : public Component,
                   public IPointerDownHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Handle<RectTransform> content;
    // The visible window; its own object's rectangle when not set.
    Handle<RectTransform> viewport;
    // False locks scrolling; drags on it are still taken and go nowhere.
    bool horizontal = true;
    bool inertia = true;
    // The share of its speed the content keeps after one second of coasting.
    float decelerationRate = 0.135f;
    // Raised with the normalized position whenever the content moves.
    Event<Vec2> onValueChanged;

    // 0 with the content's left edge at the viewport's, 1 with its right edge at the viewport's.
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    Vec2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), 0}; }
    // Canvas units per second along x.
    float Velocity() const { return velocity; }
    void StopMovement() { velocity = 0; }
    bool IsDragging() const { return dragging; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    Rect viewRect() const;
    // Moves the content by up to `dx` canvas units within the bounds; returns how far it went.
    float moveContent(float dx);

    float velocity = 0;
    float movedThisFrame = 0;
    bool dragging = false;
};

}  // namespace engine
