/*
 * Shapes tween progress with one stateless switch; the clamps run first, so every formula sees
 * only values strictly between 0 and 1.
 */
#include "engine/Ease.h"

#include <cmath>

namespace engine {

float EaseValue(Ease ease, float t) {
    if (!(t > 0))
        return 0;  // also catches NaN
    if (t >= 1)
        return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Both halves meet at t = 0.5: 2 * 0.25 and 1 - 2 * 0.25 each give 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f)
                return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        // The exponential curves never reach 0 or 1 by themselves; the clamps above pin the ends.
        case Ease::InExpo:
            // Just above t = 0 this is about 2^-10, so the curve steps from 0 to roughly 0.001.
            return std::exp2(10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : 1 - std::exp2(10 - 20 * t) / 2;
    }
    // Reached only by a value that matches no enumerator, which then eases linearly.
    return t;
}

}  // namespace engine
