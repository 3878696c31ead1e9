/*
 * Holds one process-wide set of display values that the static getters and setters read and write
 * unchecked. Constructing an Engine runs the registered reset, so values set before that fall back
 * to the defaults and have to be set again.
 */
#include "engine/Display.h"

#include "engine/Engine.h"

namespace engine {

namespace {

struct DisplayState {
    Vec2 screenSize = Display::DefaultScreenSize;
    float dpi = Display::DefaultDpi;
    int targetFrameRate = -1;
    int vSyncCount = 1;
};

DisplayState& state() {
    static DisplayState current;
    // Registered once, on the first use of the state; the comma expression only gives the static a
    // value to hold.
    static const bool registered = (ProcessState::RegisterReset([] { current = {}; }), true);
    (void)registered;
    return current;
}

}  // namespace

Vec2 Display::ScreenSize() {
    return state().screenSize;
}

void Display::SetScreenSize(Vec2 pixels) {
    state().screenSize = pixels;
}

float Display::Dpi() {
    return state().dpi;
}

void Display::SetDpi(float dotsPerInch) {
    state().dpi = dotsPerInch;
}

int Display::TargetFrameRate() {
    return state().targetFrameRate;
}

void Display::SetTargetFrameRate(int framesPerSecond) {
    state().targetFrameRate = framesPerSecond;
}

int Display::VSyncCount() {
    return state().vSyncCount;
}

void Display::SetVSyncCount(int count) {
    state().vSyncCount = count;
}

}  // namespace engine
