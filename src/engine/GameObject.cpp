/*
 * Keeps the object tree, its activity and its transforms. An object sits in exactly one list while
 * attached, its parent's children or its scene's roots, and only a root stores a scene pointer.
 * Changes of activity or parent go through refreshHierarchy, which passes the result down to
 * components and children. World values are worked out by climbing the parents on each call, with
 * nothing cached.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name) : engineRef(&engine), name(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
    if (activeSelf == value)
        return;
    activeSelf = value;
    refreshHierarchy();
}

void GameObject::refreshHierarchy() {
    bool now = activeSelf && (parent ? parent->activeInHierarchy : !(scene && scene->IsHeld()));
    activeInHierarchy = now;
    // Hooks may add components or children; walk by index against the count taken now.
    const std::size_t componentCount = components.size();
    // The size is checked again because a hook may also remove entries, and the shared pointer
    // keeps the current one alive through its own hooks.
    for (std::size_t i = 0; i < componentCount && i < components.size(); ++i) {
        std::shared_ptr<Component> keep = components[i];
        keep->refreshLive();
    }
    const std::size_t childCount = children.size();
    for (std::size_t i = 0; i < childCount && i < children.size(); ++i) {
        std::shared_ptr<GameObject> keep = children[i];
        keep->refreshHierarchy();
    }
}

void GameObject::SetParent(GameObject* newParent) {
    // Setting the same parent again moves the object to the end of its siblings; a root that stays
    // a root is left where it is.
    if (newParent == parent) {
        if (!parent)
            return;
        SetAsLastSibling();
        return;
    }
    // The climb starts at the new parent itself, so making an object its own parent is refused
    // too.
    for (GameObject* p = newParent; p; p = p->parent) {
        if (p == this) {
            Log::Error("Cannot make '" + name + "' a child of its own descendant '" + newParent->name + "'");
            return;
        }
    }
    std::shared_ptr<GameObject> self = shared_from_this();
    // Read while the old links still stand, because a child finds its scene only through its root.
    // The local transform is not adjusted, so the world position follows the new parent.
    Scene* oldScene = GetScene();
    if (parent) {
        std::erase(parent->children, self);
    } else if (scene) {
        std::erase(scene->roots, self);
    }
    parent = newParent;
    if (newParent) {
        scene = nullptr;
        newParent->children.push_back(self);
    } else {
        scene = oldScene ? oldScene : engineRef->ActiveScene();
        if (scene)
            scene->roots.push_back(self);
    }
    refreshHierarchy();
}

int GameObject::SiblingIndex() const {
    // An object with neither parent nor scene falls back to its own children, where it is not
    // found, and so gets 0.
    const auto& list = parent ? parent->children : (scene ? scene->roots : children);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent ? &parent->children : (scene ? &scene->roots : nullptr);
    if (!list)
        return;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end())
        return;
    std::shared_ptr<GameObject> self = *it;
    list->erase(it);
    // Clamped after the removal: of three siblings two remain, so an index of 5 becomes 2, the
    // last place.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() {
    // Larger than any real list, so the clamp turns it into the end.
    SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Takes the first child that matches each part and does not go back to try a namesake. Inactive
// children count, and an empty path gives the object itself.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : current->children)
            if (c->name == part && !c->destroyQueued) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

namespace {

// Turns x towards y: (1, 0) by 90 degrees becomes (0, 1).
Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0)
        return v;
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

Vec3 GameObject::WorldPosition() const {
    if (!parent)
        return transform.localPosition;
    // Scale, then rotation, then offset: with a parent at (10, 0), scale 2 and turned 90 degrees,
    // local (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    Vec3 scaled = transform.localPosition.Scale(parent->WorldScale());
    return parent->WorldPosition() + rotateZ(scaled, parent->worldRotationZ());
}

float GameObject::worldRotationZ() const {
    return transform.localEulerAngles.z + (parent ? parent->worldRotationZ() : 0.0f);
}

void GameObject::SetWorldPosition(Vec3 world) {
    if (!parent) {
        transform.localPosition = world;
        return;
    }
    // Undoes WorldPosition in reverse order: (10, 2) under that parent gives (0, 2), then (2, 0),
    // then (1, 0). An axis with zero scale has no inverse and is set to 0.
    Vec3 local = rotateZ(world - parent->WorldPosition(), -parent->worldRotationZ());
    Vec3 s = parent->WorldScale();
    transform.localPosition = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                               s.z != 0 ? local.z / s.z : 0};
}

Vec3 GameObject::WorldScale() const {
    return parent ? transform.localScale.Scale(parent->WorldScale()) : transform.localScale;
}

Scene* GameObject::GetScene() const {
    const GameObject* root = this;
    while (root->parent)
        root = root->parent;
    return root->scene;
}

void GameObject::attach(std::shared_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set before refreshLive, which does nothing without one. On an active
    // object Awake and OnEnable run inside this call, while Start waits for a frame.
    raw->owner = this;
    components.push_back(std::move(component));
    forgetLookups();
    engineRef->registerComponent(raw);
    raw->refreshLive();
}

}  // namespace engine
