#pragma once
// A curve from float to float given by keys, for values that designers shape by hand (a carousel's
// placement along its ring). Between keys it interpolates linearly; before the first key and after the
// last it holds their values. It has no tangents, loops or ping-pong.

#include <vector>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<CurveKey> keys);
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    // 0 without keys.
    float Evaluate(float time) const;
    const std::vector<CurveKey>& Keys() const { return keys; }

private:
    std::vector<CurveKey> keys;
};

}  // namespace engine
