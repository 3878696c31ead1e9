/*
 * Stores each scene's build steps by name in a map and hands them back for a loader to run;
 * nothing here calls a builder.
 */
#include "engine/loading/SceneRegistry.h"

namespace engine {

void SceneRegistry::Register(std::string name, std::vector<SceneBuildStep> steps) {
    scenes[std::move(name)] = std::move(steps);
}

void SceneRegistry::Register(std::string name, std::function<void(Engine&)> build) {
    std::vector<SceneBuildStep> steps;
    // An empty function still registers the name, with no steps, so Find returns an empty list
    // rather than null.
    if (build)
        steps.push_back({1, std::move(build)});
    Register(std::move(name), std::move(steps));
}

const std::vector<SceneBuildStep>* SceneRegistry::Find(std::string_view name) const {
    auto it = scenes.find(name);
    return it == scenes.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& [name, steps] : scenes)
        names.push_back(name);
    return names;
}

}  // namespace engine
