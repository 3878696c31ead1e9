#pragma once
// Placeholder for the input dispatcher: the frame loop drains its queue first.

namespace engine {

class Engine;

class InputDispatcher {
public:
    explicit InputDispatcher(Engine& engine) : engine(engine) {}
    void ProcessQueued();

private:
    Engine& engine;
};

}  // namespace engine
