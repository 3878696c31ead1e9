/*
 * Forwards static clock reads and time-scale changes to whichever engine is current at the moment
 * of the call. With no engine, reads give zero, except the time scale, which gives 1, and setting
 * the scale does nothing.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {

double Time::time() {
    return Engine::Current() ? Engine::Current()->time() : 0.0;
}
double Time::unscaledTime() {
    return Engine::Current() ? Engine::Current()->unscaledTime() : 0.0;
}
double Time::deltaTime() {
    return Engine::Current() ? Engine::Current()->deltaTime() : 0.0;
}
double Time::unscaledDeltaTime() {
    return Engine::Current() ? Engine::Current()->unscaledDeltaTime() : 0.0;
}
double Time::timeScale() {
    return Engine::Current() ? Engine::Current()->timeScale() : 1.0;
}
std::int64_t Time::frameCount() {
    return Engine::Current() ? Engine::Current()->frameCount() : 0;
}
void Time::SetTimeScale(double value) {
    if (Engine::Current())
        Engine::Current()->SetTimeScale(value);
}

}  // namespace engine
