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
    const std::vector<std::shared_ptr<GameObject>>& Roots() const { return roots; }

  private:
    friend class Engine;
    friend class GameObject;
    std::string name;
    bool persistent;
    bool loaded = true;
    std::vector<std::shared_ptr<GameObject>> roots;
};

}  // namespace engine
