/*
 * Turns the enabled flag and the object's activity into lifecycle hooks. SetEnabled and the
 * owner's refreshHierarchy both lead to refreshLive, which compares the wanted state with the
 * stored one; tasks go to the engine's scheduler with this component as their host.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Task.h"

namespace engine {

Component::~Component() = default;

Engine& Component::engine() const {
    return owner->engine();
}

void Component::SetEnabled(bool value) {
    if (enabled == value)
        return;
    enabled = value;
    refreshLive();
}

void Component::refreshLive() {
    if (!owner || destroyQueued)
        return;
    // Awake comes at most once, when the object is first active, even if the component is
    // disabled.
    if (owner->ActiveInHierarchy() && !awoken) {
        awoken = true;
        Awake();
    }
    bool shouldLive = enabled && owner->ActiveInHierarchy() && !owner->IsDestroyQueued();
    if (shouldLive == live)
        return;
    // Stored before the hook runs, so an OnEnable that calls SetEnabled(false) is seen as a change
    // and gets its OnDisable.
    live = shouldLive;
    if (live) {
        OnEnable();
    } else {
        engine().Tasks().StopAllOf(*this);
        OnDisable();
    }
}

TaskRef Component::StartTask(Task task) {
    return engine().Tasks().Start(*this, std::move(task));
}

void Component::StopTask(const TaskRef& task) {
    // Only this component's own tasks; another host's task is left alone.
    if (task.hostIs(this))
        task.Stop();
}

void Component::StopAllTasks() {
    engine().Tasks().StopAllOf(*this);
}

}  // namespace engine
