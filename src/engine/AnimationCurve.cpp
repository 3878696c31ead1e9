/*
 * Keeps the keys sorted by time, so evaluation can clamp at both ends and binary search for the
 * segment in between.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<CurveKey> k) : keys(std::move(k)) {
    // Stable, so keys sharing a time keep their given order and form a step.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0}, {t1, v1}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty())
        return 0;
    // Negated so that a NaN time also takes the first value.
    if (!(time > keys.front().time))
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // With keys (0, 10) and (4, 20), time 1 gives 10 + 10 * 0.25 = 12.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const CurveKey& key) { return t < key.time; });
    const CurveKey& b = *next;
    const CurveKey& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0)
        return b.value;
    return a.value + (b.value - a.value) * ((time - a.time) / span);
}

}  // namespace engine
