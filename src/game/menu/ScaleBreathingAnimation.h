#pragma once
// A slow swell and shrink of its object's scale around the scale it started with, on real time so it
// keeps breathing while the game is paused.

#include "engine/Component.h"
#include "engine/Math.h"

class ScaleBreathingAnimation : public engine::Component {
public:
    // How far the scale swings (a fraction of the rest scale) and how many half-swings per second.
    float Power = 0.1f;
    float rate = 1;

protected:
    void Start() override;
    void Update() override;

private:
    float t = 0;
    engine::Vec3 originalScale = engine::Vec3::One();
};
