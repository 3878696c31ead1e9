#pragma once
// What the game knows of the display it runs on and asks of the frame pacing: the screen's size in
// pixels and its density in dots per inch, the target frame rate and the vertical-sync setting. The
// platform layer fills in the size and density and honours the other two; the engine itself paces
// nothing. Each new engine starts afresh.

#include "engine/Math.h"

namespace engine {

class Display {
public:
    // The density assumed until the platform reports one: a common desktop monitor.
    static constexpr float DefaultDpi = 96;

    // A headless run stands in for a 1920 x 1080 screen.
    static constexpr Vec2 DefaultScreenSize{1920, 1080};

    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

    static float Dpi();
    static void SetDpi(float dotsPerInch);

    // Frames per second the platform aims at; 0 or below leaves the platform's own choice.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // 0 switches vertical sync off; 1 presents once per display refresh.
    static int VSyncCount();
    static void SetVSyncCount(int count);
};

}  // namespace engine
