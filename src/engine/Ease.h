#pragma once
// The easing curves tweens use to shape their progress: each maps progress 0..1 to eased progress with
// exact endpoints. Curves never overshoot 0..1; there are no elastic or bounce kinds.

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo
};

// Eased progress for `t`; `t` outside 0..1 is clamped first.
float EaseValue(Ease ease, float t);

}  // namespace engine
