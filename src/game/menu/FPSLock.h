#pragma once
// Asks the platform for a steady frame rate when it is created: vertical sync off and the target
// frame rate set. Set TargetFPS before the object is first activated.

#include "engine/Component.h"

class FPSLock : public engine::Component {
public:
    int TargetFPS = 60;

protected:
    void Awake() override;
};
