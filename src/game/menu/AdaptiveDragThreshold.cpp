/*
 * Turns a screen density into a whole-pixel drag threshold and hands it to the input dispatcher,
 * once on waking if runOnAwake is set and again on each call of UpdatePixelDrag.
 */
#include "game/menu/AdaptiveDragThreshold.h"

#include <cmath>

#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"

void AdaptiveDragThreshold::SetInputDispatcher(engine::InputDispatcher* dispatcher) {
    inputDispatcher = dispatcher;
    // The flag tells a dispatcher deliberately set to null from one never set; only the latter is
    // replaced in Awake.
    dispatcherAssigned = true;
}

void AdaptiveDragThreshold::Awake() {
    if (!dispatcherAssigned)
        inputDispatcher = &engine().Input();
    if (runOnAwake)
        UpdatePixelDrag(engine::Display::Dpi());
}

void AdaptiveDragThreshold::UpdatePixelDrag(float screenDpi) {
    if (!inputDispatcher) {
        engine::Log::Warning(NoDispatcherWarning);
        return;
    }
    // With the defaults, 320 dpi gives 8 * 3.2 = 25.6, rounded to 26. A referenceDPI of 0 gives no
    // finite number, and the threshold becomes 0.
    const float pixels = referencePixelDrag * (screenDpi / static_cast<float>(referenceDPI));
    inputDispatcher->SetPixelDragThreshold(std::isfinite(pixels) ? static_cast<int>(std::lround(pixels)) : 0);
}
