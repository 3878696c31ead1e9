/*
 * Builds tweens that each move one property of a UI component. The public functions supply a
 * reader and a writer to tweenComponent, which guards both with a handle, starts the tween on the
 * component's engine and sets its target. The returned reference lets the caller configure the
 * tween further.
 */
#include "engine/ui/UITweens.h"

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The accessors go through a handle, so that a tween retargeted by the caller still never touches a
// destroyed component.
template <TweenValue T, class C, class Read, class Write>
Tween& tweenComponent(C& component, T end, float duration, Read read, Write write) {
    // Both lambdas copy the handle, because they run after this call has returned, when the
    // reference may no longer be valid.
    Handle<C> handle(&component);
    return component.engine()
        .Tweens()
        .template To<T>(
            [handle, read]() -> T {
                // A destroyed component reads as a default value, and writes to it are dropped.
                C* c = handle.Get();
                return c ? read(*c) : T{};
            },
            [handle, write](const T& value) {
                if (C* c = handle.Get())
                    write(*c, value);
            },
            end, duration)
        .SetTarget(&component);
}

}  // namespace

Tween& TweenFade(FadeGroup& group, float endAlpha, float duration) {
    // The type of the end value decides what is interpolated: a float here, a Vec2 or Color in
    // others.
    return tweenComponent(
        group, endAlpha, duration, [](FadeGroup& g) { return g.alpha; },
        [](FadeGroup& g, float v) { g.alpha = v; });
}

Tween& TweenAnchorPos(RectTransform& rect, Vec2 end, float duration) {
    return tweenComponent(
        rect, end, duration, [](RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, Vec2 v) { r.anchoredPosition = v; });
}

Tween& TweenAnchorPosX(RectTransform& rect, float endX, float duration) {
    // Writes x alone, leaving y free for another tween or for direct changes. TweenAnchorPos
    // writes both axes, so running it at the same time would overwrite this one's x or be
    // overwritten.
    return tweenComponent(
        rect, endX, duration, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float v) { r.anchoredPosition.x = v; });
}

Tween& TweenAnchorPosY(RectTransform& rect, float endY, float duration) {
    return tweenComponent(
        rect, endY, duration, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float v) { r.anchoredPosition.y = v; });
}

Tween& TweenSizeDelta(RectTransform& rect, Vec2 end, float duration) {
    return tweenComponent(
        rect, end, duration, [](RectTransform& r) { return r.sizeDelta; },
        [](RectTransform& r, Vec2 v) { r.sizeDelta = v; });
}

Tween& TweenFillAmount(Image& image, float end, float duration) {
    // Goes through the image's accessors rather than a field, unlike the other tweens.
    return tweenComponent(
        image, end, duration, [](Image& i) { return i.FillAmount(); },
        [](Image& i, float v) { i.SetFillAmount(v); });
}

Tween& TweenColor(Graphic& graphic, Color end, float duration) {
    return tweenComponent(
        graphic, end, duration, [](Graphic& g) { return g.color; }, [](Graphic& g, Color v) { g.color = v; });
}

}  // namespace engine
