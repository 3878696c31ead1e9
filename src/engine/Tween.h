#pragma once
// Placeholder for the tween runner: the frame loop steps it after tasks.

namespace engine {

class TweenRunner {
public:
    void Step(double scaledDelta, double unscaledDelta);
};

}  // namespace engine
