#pragma once
// A weak reference to a game object or component that reads as empty once its target is destroyed,
// the engine's null test. It never keeps its target alive.

#include <memory>

namespace engine {

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // T must be owned by the engine (a GameObject or a Component).
    Handle(T* target) {
        if (target) {
            ref = target->WeakSelf();
            ptr = target;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : ref(other.ref), ptr(other.ptr) {}

    T* Get() const { return ref.expired() ? nullptr : ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ref.reset();
        ptr = nullptr;
    }

  private:
    template <class U>
    friend class Handle;
    std::weak_ptr<const void> ref;
    T* ptr = nullptr;
};

}  // namespace engine
