#pragma once
// Positions on a ring of n places, for the carousels: indices and pointers that run past either end
// come back round into [0, n). A ring with no places maps everything to 0.

#include <cmath>

namespace RingIndex {

inline int Wrap(int index, int count) {
    return count > 0 ? ((index % count) + count) % count : 0;
}

inline float Wrap(float value, float count) {
    if (!(count > 0) || !std::isfinite(value))
        return 0;
    float wrapped = value - std::floor(value / count) * count;
    // Rounding can land a hair below 0 or exactly on the count; both mean the start of the ring.
    if (wrapped >= count || wrapped < 0)
        wrapped = 0;
    return wrapped;
}

// The nearest integer, halves away from zero.
inline int Round(float value) {
    return std::isfinite(value) ? static_cast<int>(std::lround(value)) : 0;
}

}  // namespace RingIndex
