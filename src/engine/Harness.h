#pragma once
// A headless engine driven with a fixed frame time: frame k ends at k × dt, computed from the frame
// count so that long runs do not drift. Tests and the headless runner step the game through it.

#include <cstdint>
#include <functional>

#include "engine/Engine.h"

namespace engine {

class Harness {
  public:
    explicit Harness(double dt = 1.0 / 60.0) : dt(dt) {}

    Engine& engine() { return eng; }
    double dt;

    // Runs one frame.
    void Step() {
        ++frame;
        eng.StepTo(static_cast<double>(frame) * dt);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    // Runs frames until at least `seconds` of unscaled time have passed.
    void StepFor(double seconds) {
        const double end = eng.unscaledTime() + seconds - 1e-9;
        while (eng.unscaledTime() < end)
            Step();
    }
    // Runs frames until `done` holds after a frame, at most `maxFrames`; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 1000000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    std::int64_t Frame() const { return frame; }

  private:
    Engine eng;
    std::int64_t frame = 0;
};

}  // namespace engine
