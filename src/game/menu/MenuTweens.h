#pragma once
// The moves the menu states share: delayed actions in unscaled time tied to a state, fades that show
// or hide a group, and a resize that hides a frame at its end. Each stops what its target was doing
// first, so a quick change of state never leaves two tweens fighting over one widget.

#include <functional>

#include "engine/Math.h"

namespace engine {
class Component;
class FadeGroup;
class RectTransform;
}  // namespace engine

namespace menutweens {

// Runs `action` once `seconds` of unscaled time have passed, unless `owner` is gone first or its
// tweens were killed (Kill(&owner)).
void After(engine::Component& owner, float seconds, std::function<void()> action);
// Shows the group and fades it to 1.
void FadeIn(engine::FadeGroup* group, float seconds);
// Fades the group to 0, starting after the delay, and hides it at the end.
void FadeOutAndHide(engine::FadeGroup* group, float seconds, float delaySeconds = 0);
// Tweens the rectangle's size delta to `end` with OutCubic, then hides it and sets its size delta to
// `restore`.
void ResizeAndHide(engine::RectTransform& rect, engine::Vec2 end, float seconds, engine::Vec2 restore);

}  // namespace menutweens
