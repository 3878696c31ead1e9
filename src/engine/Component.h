#pragma once
// The base of every behaviour attached to a game object, with the engine's lifecycle hooks and the
// tasks that run on it. A component is made only by GameObject::AddComponent and owned by its object.

#include <memory>

#include "engine/Handle.h"

namespace engine {

class Engine;
class GameObject;
class Task;
class TaskRef;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner; }
    Engine& engine() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return live; }
    bool Started() const { return started; }

    // Starts a task on this component: its first step runs inside this call. The task ends when this
    // component is disabled or destroyed.
    TaskRef StartTask(Task task);
    void StopTask(const TaskRef& task);
    void StopAllTasks();

    std::weak_ptr<const void> WeakSelf() const { return weak_from_this(); }
    Handle<Component> GetHandle() { return Handle<Component>(this); }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The app went to the background (true) or came back (false); see Engine::SendApplicationPause.
    virtual void OnApplicationPause(bool /*paused*/) {}
    // The app is about to quit; see Engine::SendApplicationQuit.
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class TaskScheduler;

    // Brings `live` in line with enabled and the object's active state, calling the hooks on change.
    void refreshLive();

    GameObject* owner = nullptr;
    int registryIndex = -1;
    bool enabled = true;
    bool live = false;
    bool awoken = false;
    bool started = false;
    bool destroyQueued = false;
    int taskCount = 0;
};

}  // namespace engine
