#pragma once
// A loaded scene: a name and its root objects. The engine keeps the loaded scenes and one persistent
// set of objects that survives scene changes.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name, bool persistent = false)
        : name(std::move(name)), persistent(persistent) {}

    const std::string& Name() const { return name; }
    bool IsPersistent() const { return persistent; }
    bool IsLoaded() const { return loaded; }
    // A scene still being built by an asynchronous load: its objects stay inactive and out of every
    // lookup until the load switches it in.
    bool IsHeld() const { return held; }
    const std::vector<std::shared_ptr<GameObject>>& Roots() const { return roots; }

private:
    friend class Engine;
    friend class GameObject;
    std::string name;
    bool persistent;
    bool loaded = true;
    bool held = false;
    std::vector<std::shared_ptr<GameObject>> roots;
};

}  // namespace engine
