/*
 * Answers hit tests and draw colour on demand from the object and its ancestors, caching nothing.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Graphic::Raycast(Vec2 canvasPoint) const {
    return WorldRect().Contains(canvasPoint);
}

bool Graphic::AcceptsHit(Vec2 canvasPoint) const {
    if (!raycastTarget || !IsActiveAndEnabled())
        return false;
    if (!Raycast(canvasPoint))
        return false;
    // Runs only on points Raycast accepted, so a filter can narrow the hit area but never widen
    // it.
    if (hitFilter && !hitFilter(canvasPoint))
        return false;
    // What a mask clips away is not there to press.
    for (const GameObject* up = gameObject()->Parent(); up; up = up->Parent())
        if (up->GetComponent<RectMask>() && !RectTransform::WorldRectOf(*up).Contains(canvasPoint))
            return false;
    return FadeGroup::BlocksInputAt(*gameObject());
}

Rect Graphic::WorldRect() const {
    return RectTransform::WorldRectOf(*gameObject());
}

Color Graphic::DrawColor() const {
    Color c = color;
    // An alpha of 0.8 under two enabled groups of 0.5 gives 0.2; the stored colour stays
    // unchanged.
    c.a *= FadeGroup::AlphaAt(*gameObject());
    return c;
}

}  // namespace engine
