#pragma once
// Scales the UI's drag threshold with the screen's density, so that a drag starts after the same
// finger movement on every phone: `referencePixelDrag` pixels at `referenceDPI`. The dispatcher is the
// engine's own unless the scene assigns another (or none, which only logs).

#include "engine/Component.h"

namespace engine {
class InputDispatcher;
}

class AdaptiveDragThreshold : public engine::Component {
public:
    static constexpr const char* NoDispatcherWarning =
        "Trying to set pixel drag for adapting to screen dpi, but there is no event system assigned to the "
        "script";

    int referenceDPI = 100;
    float referencePixelDrag = 8;
    bool runOnAwake = true;

    // Set before the object is first activated to use another dispatcher than the engine's.
    void SetInputDispatcher(engine::InputDispatcher* dispatcher);
    void UpdatePixelDrag(float screenDpi);

protected:
    void Awake() override;

private:
    engine::InputDispatcher* inputDispatcher = nullptr;
    bool dispatcherAssigned = false;
};
