#pragma once
// A screen state of a menu host: a scene component on the host's own object with a one-time set-up
// task and the enter and exit hooks the host calls when it switches states. It holds no state of its
// own; each state keeps what it needs between its enter and exit.

#include "engine/Component.h"
#include "engine/Task.h"

template <class T>
class BaseUIState : public engine::Component {
public:
    // Runs once, before the host enters its first state. By default it lets one frame pass.
    virtual engine::Task Init(T* UI) {
        (void)UI;
        co_await engine::NextFrame();
    }
    virtual void OnEnter(T* UI) = 0;
    virtual void OnExit(T* UI) = 0;
};
