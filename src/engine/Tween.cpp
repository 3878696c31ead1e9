#include "engine/Tween.h"

namespace engine {

void TweenRunner::Step(double, double) {}

}  // namespace engine
