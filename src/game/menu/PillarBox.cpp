/*
 * Update compares the screen size with the one last applied, so the viewport is worked out again
 * only after a change. Apply feeds that size to both the camera and ViewportFor.
 */
#include "game/menu/PillarBox.h"

#include "engine/Display.h"
#include "engine/GameObject.h"
#include "engine/stage/Camera.h"

engine::Rect PillarBox::ViewportFor(engine::Vec2 screenSize) {
    // Written as negated tests so that NaN, like zero or a negative size, gets the full viewport.
    if (!(screenSize.x > 0) || !(screenSize.y > 0))
        return {0, 0, 1, 1};
    const float r = (screenSize.x / screenSize.y) / TargetAspect;
    // A 1000 by 1000 screen gives r of about 0.563: full width, 0.563 of the height and bars of
    // about 0.219.
    if (r < 1)
        return {0, (1 - r) / 2, 1, r};
    return {(1 - 1 / r) / 2, 0, 1 / r, 1};
}

void PillarBox::Start() {
    Apply();
}

void PillarBox::Update() {
    if (engine::Display::ScreenSize() != appliedSize)
        Apply();
}

void PillarBox::Apply() {
    appliedSize = engine::Display::ScreenSize();
    if (engine::Camera* camera = gameObject()->GetComponent<engine::Camera>()) {
        camera->SetScreenSize(appliedSize);
        camera->viewport = ViewportFor(appliedSize);
    }
}
