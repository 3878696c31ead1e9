#pragma once
// Tweens for UI widgets: a fade group's alpha, a rect's anchored position and size delta, an image's fill
// amount and a graphic's colour. Each targets the component it moves, so Kill(&group) stops a fade and
// Kill(&rect) stops moves and resizes; destroying the component drops its tweens. They run on the
// component's own engine.

#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

class FadeGroup;
class Graphic;
class Image;
class RectTransform;

Tween& TweenFade(FadeGroup& group, float endAlpha, float duration);
Tween& TweenAnchorPos(RectTransform& rect, Vec2 end, float duration);
Tween& TweenAnchorPosX(RectTransform& rect, float endX, float duration);
Tween& TweenAnchorPosY(RectTransform& rect, float endY, float duration);
Tween& TweenSizeDelta(RectTransform& rect, Vec2 end, float duration);
Tween& TweenFillAmount(Image& image, float end, float duration);
Tween& TweenColor(Graphic& graphic, Color end, float duration);

}  // namespace engine
