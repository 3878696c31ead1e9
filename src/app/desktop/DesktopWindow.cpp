/*
 * Opens an SDL window with its renderer and turns SDL events into engine input, pause calls and
 * key handler calls. Open either sets up everything or returns null; after that, PumpEvents or
 * DiscardEvents empties the event queue, and Present shows what was drawn. Positions reach the
 * engine in drawable pixels with y pointing up, so mouse and finger positions are converted first.
 * The mouse flag, the minimised flag and the finger map last from one call to the next, which
 * keeps each release or resume matched to an earlier press or pause.
 */
#include "app/desktop/DesktopWindow.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/InputDispatcher.h"

namespace desktop {

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options, std::string& error) {
    // Touches arrive as finger events only, so that one tap is not also a mouse click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse also holds: a mouse click must not come back as a finger event.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Pictures and glyphs are scaled to the window; linear filtering keeps them smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    // Created only after SDL has started, so the destructor's SDL_QuitSubSystem matches one
    // successful start. From here on an early return lets the destructor release whatever exists
    // so far.
    std::unique_ptr<DesktopWindow> self(new DesktopWindow());
    self->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!self->window) {
        // The text is copied before the return, as the destructor's own SDL calls could replace
        // SDL's last error.
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    self->renderer =
        SDL_CreateRenderer(self->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!self->renderer)
        self->renderer = SDL_CreateRenderer(self->window, -1, SDL_RENDERER_SOFTWARE);
    if (!self->renderer) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    // Asks what the renderer really has, which can differ from what was requested, above all after
    // the software fallback. If the query fails, the name stays empty and vsync false.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(self->renderer, &info) == 0) {
        self->rendererName = info.name;
        self->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    engine::Display::SetScreenSize(self->PixelSize());
    float dpi = 0;
    // Without a usable value the engine keeps the DPI it already has.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(self->window), &dpi, nullptr, nullptr) == 0 && dpi > 0)
        engine::Display::SetDpi(dpi);
    return self;
}

DesktopWindow::~DesktopWindow() {
    // The renderer draws into the window, so it goes first. Either may be null when Open gave up
    // halfway.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

engine::Vec2 DesktopWindow::PixelSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void DesktopWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window, title.c_str());
}

// Scales window units to drawable pixels and flips y. With a 1280x720 window and 2560x1440 pixels,
// (100, 50) becomes (200, 1440 - 100) = (200, 1340). A window size of zero falls back to a scale
// of 1 and avoids dividing by zero.
engine::Vec2 DesktopWindow::toScreen(float windowX, float windowY) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const engine::Vec2 pixels = PixelSize();
    const float sx = w > 0 ? pixels.x / static_cast<float>(w) : 1;
    const float sy = h > 0 ? pixels.y / static_cast<float>(h) : 1;
    return {windowX * sx, pixels.y - windowY * sy};
}

int DesktopWindow::pointerFor(SDL_FingerID finger) {
    if (auto it = fingers.find(finger); it != fingers.end())
        return it->second;
    // Takes the lowest id not in use: with fingers on 1 and 3, a new one gets 2. Ids are free
    // again once PumpEvents erases the lifted finger.
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& entry) { return entry.second == id; }))
        ++id;
    fingers[finger] = id;
    return id;
}

bool DesktopWindow::PumpEvents(engine::Engine& engine, const KeyHandlers& keys) {
    engine::InputDispatcher& input = engine.Input();
    // Read anew on every call, so a resized window needs no event case of its own.
    input.screenSize = PixelSize();
    engine::Display::SetScreenSize(input.screenSize);
    const auto screen = engine::PointerSpace::Screen;
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keepGoing = false;
                break;
            case SDL_WINDOWEVENT:
                // The flag lets only real changes through: a restore that follows a maximise, for
                // example, sends no resume.
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                    minimised = true;
                    engine.SendApplicationPause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised) {
                    minimised = false;
                    engine.SendApplicationPause(false);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown = true;
                    input.QueuePointerDown(
                        toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0, screen);
                }
                break;
            case SDL_MOUSEMOTION:
                // Moves count only during a drag; hovering sends nothing to the engine.
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    input.QueuePointerMove(
                        toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0, screen);
                break;
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not passed on, such as one dropped by DiscardEvents,
                // is ignored.
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown = false;
                    input.QueuePointerUp(
                        toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0, screen);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const engine::Vec2 pixels = PixelSize();
                // Finger positions come as fractions of the window from its top left, so they are
                // scaled directly: y = 0.25 at 1440 pixels gives 0.75 * 1440 = 1080.
                const engine::Vec2 at{e.tfinger.x * pixels.x, (1 - e.tfinger.y) * pixels.y};
                if (e.type == SDL_FINGERDOWN) {
                    input.QueuePointerDown(at, pointerFor(e.tfinger.fingerId), screen);
                } else if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                    if (e.type == SDL_FINGERMOTION) {
                        input.QueuePointerMove(at, it->second, screen);
                    } else {
                        input.QueuePointerUp(at, it->second, screen);
                        fingers.erase(it);
                    }
                }
                break;
            }
            case SDL_TEXTINPUT:
                // Typed characters arrive here and not as key presses, so the key case below
                // handles only editing keys.
                if (input.Focused())
                    input.QueueText(e.text.text);
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode key = e.key.keysym.sym;
                const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
                if (input.Focused()) {
                    // A focused field takes the editing keys; Escape leaves it rather than the game.
                    if (enter)
                        input.QueueKey(engine::Key::Enter);
                    else if (key == SDLK_BACKSPACE)
                        input.QueueKey(engine::Key::Backspace);
                    else if (key == SDLK_ESCAPE)
                        input.QueueKey(engine::Key::Escape);
                    // Nothing falls through to the handlers while a field has focus, so typing an
                    // "a" or a space neither toggles auto mode nor taps. Repeats are not filtered
                    // here, so a held Backspace keeps deleting.
                    break;
                }
                if (key == SDLK_ESCAPE) {
                    // Quits when there is no cancel handler as well as when the handler declines.
                    if (!(keys.cancel && keys.cancel()))
                        keepGoing = false;
                } else if (e.key.repeat) {
                    // From here on a held key acts once, on its first press.
                    break;
                } else if (enter && keys.confirm && keys.confirm()) {
                    // Stops an Enter that confirmed something from also being a tap; when confirm
                    // returns false, the next branch taps.
                    break;
                } else if ((enter || key == SDLK_SPACE) && keys.tap) {
                    keys.tap();
                } else if (key == SDLK_a && keys.toggleAuto) {
                    keys.toggleAuto();
                } else if ((key == SDLK_1 || key == SDLK_KP_1 || key == SDLK_2 || key == SDLK_KP_2) &&
                           keys.choose) {
                    keys.choose(key == SDLK_1 || key == SDLK_KP_1 ? 0 : 1);
                }
                break;
            }
            default:
                break;
        }
    }
    return keepGoing;
}

// Empties the whole queue without touching the mouse, finger or minimised state. Escape asks to
// quit directly, as no cancel handler is consulted.
bool DesktopWindow::DiscardEvents() {
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            keepGoing = false;
    return keepGoing;
}

void DesktopWindow::Present() {
    SDL_RenderPresent(renderer);
}

bool DesktopWindow::SaveScreenshot(const std::string& path, std::string& error) const {
    const engine::Vec2 size = PixelSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    // The pitch is passed because a surface row may be padded beyond its w * 3 bytes.
    bool ok =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) == 0;
    if (!ok)
        error = SDL_GetError();
    // Only pixels that were read are saved, and the surface is freed whether or not either step
    // worked.
    if (ok && IMG_SavePNG(surface, path.c_str()) != 0) {
        error = IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace desktop
