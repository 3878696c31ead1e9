#pragma once
// Drives the Banner on its object: a sideways drag moves the pointer once it has gone far enough, a
// release snaps it to the nearest content, and with a timer set it steps to the next content by
// itself while nobody drags. The pointer eases towards its target every frame.

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/InputEvents.h"

class Banner;

class BannerControl : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    // Scene configuration: canvas units of drag per content, the drag length before the banner
    // follows, the seconds between automatic steps (0 or below: none), and the easing per second.
    float dragWeight = 300;
    float dragActivationWeight = 20;
    float autoNextTimer = 0;
    float lerpFactor = 0.5f;
    float lerpToPosition = 0;

    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    // One content on or back, unless a drag is under way.
    void Next();
    void Previous();
    // Jumps there at once, with no easing.
    void ForceSetPosition(float position);

    bool DragActivated() const { return dragActivated; }

protected:
    void Awake() override;
    void Update() override;

private:
    void step(float by);

    engine::Handle<Banner> banner;
    engine::Vec2 dragStartingPosition;
    float startPointer = 0;
    bool dragActivated = false;
    float timer = -1;
};
