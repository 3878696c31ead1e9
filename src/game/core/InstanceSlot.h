#pragma once
// The class-wide "one in use" slot of a component that is not a Singleton (the popup manager, the
// loading overlay): empty until set, empty again once its component is destroyed, and cleared for every
// new engine, as a new engine is a new run of the game. Nothing is ever made on demand.

#include "engine/Engine.h"
#include "engine/Handle.h"

template <class T>
class InstanceSlot {
public:
    static T* Get() {
        registerReset();
        return slot.Get();
    }
    static void Set(T* value) {
        registerReset();
        slot = engine::Handle<T>(value);
    }
    static void Clear() { slot.Reset(); }

private:
    static void registerReset() {
        static bool registered = (engine::ProcessState::RegisterReset(&Clear), true);
        (void)registered;
    }
    static inline engine::Handle<T> slot;
};
