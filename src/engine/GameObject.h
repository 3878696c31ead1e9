#pragma once
// A node of a scene: a name, an active flag, a parent, ordered children (sibling order is draw order),
// a transform and components. Objects are made through the Engine and destroyed at the end of the frame
// in which Destroy is called; other code refers to them only through weak handles.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Engine;
class Scene;

struct Transform {
    Vec3 localPosition;
    Vec3 localEulerAngles;  // degrees; the stage and UI use only z
    Vec3 localScale = Vec3::One();
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    GameObject* Parent() const { return parent; }
    // Moves this object under `newParent` (nullptr: a root of its scene), as the last child.
    void SetParent(GameObject* newParent);
    std::size_t ChildCount() const { return children.size(); }
    GameObject* Child(std::size_t index) const {
        return index < children.size() ? children[index].get() : nullptr;
    }
    const std::vector<std::shared_ptr<GameObject>>& Children() const { return children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Finds a descendant by a "/"-separated path of names.
    GameObject* Find(std::string_view path) const;

    Transform transform;
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    Vec3 WorldScale() const;
    float worldRotationZ() const;

    Scene* GetScene() const;
    Engine& engine() const { return *engineRef; }
    bool IsDestroyQueued() const { return destroyQueued; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued)
                return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued)
                out.push_back(t);
        return out;
    }

    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy)
            return nullptr;
        if (auto* t = GetComponent<T>())
            return t;
        for (auto& child : children)
            if (auto* t = child->template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy)
            return;
        for (auto* t : GetComponents<T>())
            out.push_back(t);
        for (auto& child : children)
            child->template GetComponentsInChildren<T>(out, includeInactive);
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent)
            if (auto* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

    std::weak_ptr<const void> WeakSelf() const { return weak_from_this(); }
    Handle<GameObject> GetHandle() { return Handle<GameObject>(this); }

private:
    friend class Engine;
    friend class Component;

    void attach(std::shared_ptr<Component> component);
    void forgetLookups() { lookups.clear(); }
    void refreshHierarchy();

    Engine* engineRef;
    std::string name;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyQueued = false;
    GameObject* parent = nullptr;
    Scene* scene = nullptr;  // set on roots only
    std::vector<std::shared_ptr<GameObject>> children;
    std::vector<std::shared_ptr<Component>> components;
    struct Lookup {
        const std::type_info* type;
        void* component;
    };
    mutable std::vector<Lookup> lookups;
};

}  // namespace engine
