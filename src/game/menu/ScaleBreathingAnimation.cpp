/*
 * Each frame scales the size captured in Start by a factor between 1 - Power and 1 + Power, so
 * changes never accumulate.
 */
#include "game/menu/ScaleBreathingAnimation.h"

#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/GameObject.h"

void ScaleBreathingAnimation::Start() {
    originalScale = gameObject()->transform.localScale;
}

void ScaleBreathingAnimation::Update() {
    t = static_cast<float>(std::sin(engine().unscaledTime() * rate * std::numbers::pi));
    gameObject()->transform.localScale = originalScale * (1 + t * Power);
}
