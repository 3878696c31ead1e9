/*
 * Runs the player's frames in real time and returns their timing. A pass of the main loop reads
 * events, steps the engine by the clamped time since the previous start, draws, presents and
 * sleeps off the rest of the frame. When event handling reports the end, the engine is told once,
 * and a second loop keeps stepping and drawing while the app is busy. Clock times are in seconds,
 * the recorded samples in milliseconds.
 */
#include "app/desktop/FrameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/desktop/DesktopWindow.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/Display.h"
#include "engine/Engine.h"

namespace desktop {

// Works on its own copy because nth_element reorders it. An even count gives the upper of the two
// middle values, so {1, 2, 3, 4} yields 3; an empty list yields 0.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

FrameStats RunFrameLoop(DesktopWindow& window, SceneRenderer& renderer, engine::Engine& engine,
                        const KeyHandlers& keys, const FrameLoopOptions& options) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    bool vsyncOn = window.HasVSync();

    std::vector<double> intervals, work;
    double last = now();
    double titleShownAt = last;
    std::vector<double> sinceTitle;
    while (true) {
        const double start = now();
        if (!window.PumpEvents(engine, keys))
            break;
        const double dt = std::clamp(start - last, 0.0, options.maxFrameSeconds);
        // The first frame has no predecessor to measure from. Intervals keep the unclamped time,
        // so a stall shows in the statistics although the engine is stepped by less.
        if (!work.empty())
            intervals.push_back((start - last) * 1000);
        last = start;
        if (options.beforeFrame)
            options.beforeFrame(engine.unscaledTime() + dt);
        engine.Step(dt);
        if (options.afterFrame)
            options.afterFrame();
        renderer.Draw(engine);
        const double drawn = now();
        // Taken before Present, so that a wait for vsync is not counted as work.
        work.push_back((drawn - start) * 1000);
        sinceTitle.push_back((drawn - start) * 1000);
        window.Present();

        if (options.showFrameTime && start - titleShownAt >= 1) {
            char title[96];
            std::snprintf(title, sizeof title, "Velorath  %.0f fps  %.2f ms",
                          static_cast<double>(sinceTitle.size()) / (start - titleShownAt),
                          Median(sinceTitle));
            window.SetTitle(title);
            sinceTitle.clear();
            titleShownAt = start;
        }
        // The game may ask for another rate and for vsync off (FPSLock); the settings give the rest.
        const int rate = engine::Display::TargetFrameRate() > 0 ? engine::Display::TargetFrameRate()
                                                                : options.targetFrameRate;
        // Switched off at most once and not back on; if SDL refuses, vsyncOn stays true and the
        // next frame tries again.
        if (vsyncOn && engine::Display::VSyncCount() == 0 && SDL_RenderSetVSync(window.Renderer(), 0) == 0)
            vsyncOn = false;
        // Vsync paces the present; without it (or with a faster display) wait out the frame.
        const double left = 1.0 / std::max(1, rate) - (now() - start);
        // At 60 fps with 10 ms spent, 6.67 ms are left, which truncation makes a 6 ms delay.
        if (left > 0.0005)
            SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    engine.SendApplicationQuit();
    const double quitAt = now();
    while (options.busyAfterQuit && options.busyAfterQuit() && now() - quitAt < options.quitGraceSeconds) {
        const double start = now();
        window.DiscardEvents();
        // last carries over from the main loop, so the stepped time stays continuous.
        engine.Step(std::clamp(start - last, 0.0, options.maxFrameSeconds));
        last = start;
        renderer.Draw(engine);
        window.Present();
        const double left = 1.0 / std::max(1, options.targetFrameRate) - (now() - start);
        if (left > 0.0005)
            SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    FrameStats stats;
    stats.frames = static_cast<int>(work.size());
    stats.medianIntervalMs = Median(intervals);
    stats.medianWorkMs = Median(work);
    return stats;
}

}  // namespace desktop
