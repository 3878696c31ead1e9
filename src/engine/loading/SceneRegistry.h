#pragma once
// The scenes a game can load, by name. Each scene is built by steps that create its objects in the
// active scene; an asynchronous load runs one step per frame and counts each step's weight towards its
// progress, and a one-function builder is a single step. The registry builds nothing and keeps no objects.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

struct SceneBuildStep {
    // Its share of the whole build, for the progress of a load; steps of weight 0 count for nothing.
    float weight = 1;
    std::function<void(Engine&)> build;
};

class SceneRegistry {
public:
    // Registering a name again replaces its builder.
    void Register(std::string name, std::vector<SceneBuildStep> steps);
    void Register(std::string name, std::function<void(Engine&)> build);

    // Nothing for a name that was never registered.
    const std::vector<SceneBuildStep>* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::vector<SceneBuildStep>, std::less<>> scenes;
};

}  // namespace engine
