#pragma once
// The engine's clocks in double precision: scaled game time, unscaled real time, the frame count and
// the time scale. Scaled time is derived from the unscaled clock since the last time-scale change, so
// fixed-step runs at scale 1 read exactly frame count × step and do not drift.

#include <cmath>
#include <cstdint>

namespace engine {

// Whether `elapsed` seconds have reached a delay or duration of `seconds`: the one test behind every
// wait, delayed effect and tween. Content gives delays as floats (0.1f is a hair above 0.1, at most half
// a float step, and a delay plus a duration carries two such steps) and fixed frames reach them as k × dt
// or as a sum of steps, either a hair below. Within both roundings the time counts as reached, so a
// delay of a whole number of frames ends on that frame: 0.1 s at 60 fps on frame 6, not 7.
inline bool TimeReached(double elapsed, double seconds) {
    constexpr double kStepSlack = 1e-9;
    constexpr double kFloatSlack = 0x1p-23;
    return elapsed + kStepSlack >= seconds - std::abs(seconds) * kFloatSlack;
}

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
