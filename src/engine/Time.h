#pragma once
// The engine's clocks in double precision: scaled game time, unscaled real time, the frame count and
// the time scale. Scaled time is derived from the unscaled clock since the last time-scale change, so
// fixed-step runs at scale 1 read exactly frame count × step and do not drift.

#include <cstdint>

namespace engine {

class Clock {
  public:
    double time() const { return scaledTime; }
    double unscaledTime() const { return realTime; }
    double deltaTime() const { return scaledDelta; }
    double unscaledDeltaTime() const { return realDelta; }
    double timeScale() const { return scale; }
    std::int64_t frameCount() const { return frames; }

    void SetTimeScale(double value) {
        scaleBaseScaled = scaledTime;
        scaleBaseReal = realTime;
        scale = value < 0 ? 0 : value;
    }

    // Moves the clocks to a new unscaled time and counts one frame.
    void AdvanceTo(double newRealTime) {
        if (newRealTime < realTime)
            newRealTime = realTime;
        double previousScaled = scaledTime;
        realDelta = newRealTime - realTime;
        realTime = newRealTime;
        scaledTime = scaleBaseScaled + (realTime - scaleBaseReal) * scale;
        scaledDelta = scaledTime - previousScaled;
        ++frames;
    }

  private:
    double scaledTime = 0, realTime = 0;
    double scaledDelta = 0, realDelta = 0;
    double scale = 1;
    double scaleBaseScaled = 0, scaleBaseReal = 0;
    std::int64_t frames = 0;
};

// Reads the clocks of the current engine, for code that has no engine at hand.
struct Time {
    static double time();
    static double unscaledTime();
    static double deltaTime();
    static double unscaledDeltaTime();
    static double timeScale();
    static std::int64_t frameCount();
    static void SetTimeScale(double value);
};

}  // namespace engine
