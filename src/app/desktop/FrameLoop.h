#pragma once
// The desktop player's real-time loop: events, one engine frame of the real elapsed time, drawing and
// presenting, paced to the target frame rate (by vsync where the renderer has it, else by waiting).
// A long stall (a dragged window, a debugger) counts as one short frame rather than a jump in time.
// It also keeps the frame times, so that their median can be reported.

#include <functional>
#include <vector>

namespace engine {
class Engine;
}

namespace desktop {

class DesktopWindow;
class SceneRenderer;
struct KeyHandlers;

struct FrameLoopOptions {
    int targetFrameRate = 60;
    // The longest frame the engine is stepped by.
    double maxFrameSeconds = 0.1;
    // Updates the window title with the frame rate and frame time once a second.
    bool showFrameTime = false;
    // Called before each engine frame with the unscaled time that frame will end at.
    std::function<void(double frameEnd)> beforeFrame;
    // Called after each engine frame, before it is drawn.
    std::function<void()> afterFrame;
    // Once the player has asked to quit, the app is told so and the loop goes on (without input) while
    // this says work is still on its way out, such as a save, for at most quitGraceSeconds.
    std::function<bool()> busyAfterQuit;
    double quitGraceSeconds = 3;
};

struct FrameStats {
    int frames = 0;
    double medianIntervalMs = 0;  // start to start
    double medianWorkMs = 0;      // events, engine frame and drawing, without the wait
};

// Runs until the window is closed or Escape is pressed, then tells the engine the app quits.
FrameStats RunFrameLoop(DesktopWindow& window, SceneRenderer& renderer, engine::Engine& engine,
                        const KeyHandlers& keys, const FrameLoopOptions& options);

double Median(std::vector<double> values);

}  // namespace desktop
