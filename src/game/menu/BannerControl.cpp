/*
 * Input and the timer only write lerpToPosition, the target; Update alone eases the Banner's
 * pointer towards it, except in ForceSetPosition, which sets both at once. Without a Banner the
 * target still changes but nothing moves.
 */
#include "game/menu/BannerControl.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/menu/Banner.h"
#include "game/menu/RingIndex.h"

void BannerControl::Awake() {
    timer = autoNextTimer;
    banner = gameObject()->GetComponent<Banner>();
}

void BannerControl::OnBeginDrag(const engine::PointerEvent& event) {
    dragStartingPosition = event.position;
    if (Banner* b = banner.Get())
        startPointer = b->Pointer();
}

void BannerControl::OnDrag(const engine::PointerEvent& event) {
    const engine::Vec2 d = event.position - dragStartingPosition;
    // The event that passes the threshold only sets the flag; the next one moves the target,
    // counting the full distance from the drag's start. With a weight of 300, 150 units right from
    // pointer 2 give 2.5.
    if (dragActivated) {
        if (dragWeight != 0)
            lerpToPosition = startPointer + d.x / dragWeight;
    } else if (d.Length() > dragActivationWeight) {
        dragActivated = true;
    }
}

void BannerControl::OnEndDrag(const engine::PointerEvent&) {
    lerpToPosition = static_cast<float>(RingIndex::Round(lerpToPosition));
    dragActivated = false;
    timer = autoNextTimer;
}

void BannerControl::Update() {
    const float dt = static_cast<float>(engine().deltaTime());
    if (Banner* b = banner.Get())
        b->SetPointer(engine::Lerp(b->Pointer(), lerpToPosition, std::min(1.0f, lerpFactor * dt)));
    // A timer that starts at 0 or below never enters here, so automatic steps stay off.
    if (timer > 0 && !dragActivated) {
        timer -= dt;
        if (timer <= 0) {
            lerpToPosition -= 1;
            timer = autoNextTimer;
        }
    }
}

void BannerControl::step(float by) {
    if (dragActivated)
        return;
    lerpToPosition += by;
    // A manual step restarts the full wait.
    timer = autoNextTimer;
}

void BannerControl::Next() {
    step(-1);
}

void BannerControl::Previous() {
    step(1);
}

void BannerControl::ForceSetPosition(float position) {
    lerpToPosition = position;
    if (Banner* b = banner.Get())
        b->SetPointer(position);
}
