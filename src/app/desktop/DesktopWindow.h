#pragma once
// The one window of the desktop player: SDL video, the window, its renderer (accelerated with vsync
// where the machine has it, else software) and its events. Mouse and touch go to the engine's input
// dispatcher in window pixels with a lower-left origin; typed text and editing keys go to it while a
// UI element holds the keyboard focus; otherwise Enter is first offered to the confirm handler and
// Escape to the cancel handler, Space and an Enter nobody took are taps, A toggles auto mode and 1 and 2
// pick an option, as the handlers given say. An Escape nobody took and closing the window quit. It knows
// nothing of what the engine plays.

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {
class Engine;
}

namespace desktop {

struct WindowOptions {
    std::string title = "Velorath";
    int width = 1280;
    int height = 720;
};

struct KeyHandlers {
    std::function<void()> tap;
    std::function<void()> toggleAuto;
    // Each returns whether it took the key.
    std::function<bool()> confirm;
    std::function<bool()> cancel;
    // Keys 1 and 2: the first or second option of a choice on screen.
    std::function<bool(int option)> choose;
};

class DesktopWindow {
public:
    // Nothing, with `error` set, when there is no display or no renderer.
    static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    SDL_Renderer* Renderer() const { return renderer; }
    // The drawable size in pixels, which differs from the window size on high-density screens.
    engine::Vec2 PixelSize() const;
    bool HasVSync() const { return vsync; }
    const std::string& RendererName() const { return rendererName; }
    void SetTitle(const std::string& title);

    // Hands every pending event on; minimising and restoring the window send the app to the background
    // and back. Returns false once the player asked to quit.
    bool PumpEvents(engine::Engine& engine, const KeyHandlers& keys);
    // Drops pending input (a scripted run must not see the desk's mouse) and reports a quit request.
    bool DiscardEvents();
    void Present();
    // Saves what the renderer drew (before Present) as a PNG of the window's pixel size.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

private:
    DesktopWindow() = default;
    engine::Vec2 toScreen(float windowX, float windowY) const;
    int pointerFor(SDL_FingerID finger);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool vsync = false;
    std::string rendererName;
    bool mouseDown = false;
    // A minimised window is the desktop's way of sending the app to the background.
    bool minimised = false;
    // Touch points get pointer ids from 1 up; 0 is the mouse.
    std::map<SDL_FingerID, int> fingers;
};

}  // namespace desktop
