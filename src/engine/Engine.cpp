/*
 * Runs the game frame by frame and owns scenes, objects and the services they use. Components
 * register in one list when attached, wait in pendingStart until they are live, and are then
 * updated by index each frame. Destroy only queues; the queues are emptied at the end of StepTo,
 * and only after that are the gaps in the registry closed. Loading a scene either replaces the
 * open ones at once or builds a held scene that switchTo wakes later.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/loading/AsyncSceneLoad.h"
#include "engine/loading/SceneRegistry.h"

namespace engine {

namespace {

// Engines alive, oldest first; the newest is the current one, whatever order they end in.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

std::vector<void (*)()>& resetList() {
    // Built on first use, so a registration made while other statics are being initialised still
    // finds a list.
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

void ProcessState::RegisterReset(void (*reset)()) {
    auto& list = resetList();
    // A function registered twice is kept once and so runs once per reset.
    if (std::find(list.begin(), list.end(), reset) == list.end())
        list.push_back(reset);
}

void ProcessState::ResetAll() {
    for (auto* reset : resetList())
        reset();
}

Engine::Engine()
    : persistent(std::make_unique<Scene>("DontDestroyOnLoad", true)),
      tasks(std::make_unique<TaskScheduler>(*this)),
      tweens(std::make_unique<TweenRunner>()),
      input(std::make_unique<InputDispatcher>(*this)),
      sceneRegistry(std::make_unique<SceneRegistry>()),
      sceneLoads(std::make_unique<SceneLoads>(*this)) {
    // Listed before the resets run, so a reset that asks for Current() gets this engine.
    liveEngines().push_back(this);
    ProcessState::ResetAll();
    CreateScene("Main");
}

Engine::~Engine() {
    // Shutdown destroys everything at once, the persistent set last, as an application quit does.
    shuttingDown = true;
    for (auto& scene : scenes) {
        // A copy, because destroyNow takes each root out of the scene's own list while this loop
        // runs.
        auto roots = scene->roots;
        for (auto& r : roots)
            destroyNow(r.get());
    }
    for (auto& scene : unloading) {
        auto roots = scene->roots;
        for (auto& r : roots)
            destroyNow(r.get());
    }
    auto roots = persistent->roots;
    for (auto& r : roots)
        destroyNow(r.get());
    tasks->StopAll();
    tasks.reset();
    // Removed last, so hooks that run during the teardown can still find this engine in the list.
    std::erase(liveEngines(), this);
}

Engine* Engine::Current() {
    auto& engines = liveEngines();
    return engines.empty() ? nullptr : engines.back();
}

void Engine::StepTo(double unscaledTime) {
    clock.AdvanceTo(unscaledTime);
    inFrame = true;

    input->ProcessQueued();
    // The list is moved out before it runs: an action queued by one of these actions lands in the
    // emptied list and waits for the next frame.
    if (!frameStartActions.empty()) {
        auto actions = std::move(frameStartActions);
        frameStartActions.clear();
        for (auto& action : actions)
            action();
    }
    // Comes before the Start pass, so components woken by a scene switch here can start and update
    // in this same frame.
    sceneLoads->Step();

    // Components added during this pass start next frame.
    if (!pendingStart.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingStart);
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c || c->started)
                continue;
            // A component that is disabled or on an inactive object goes back in the queue and is
            // tried again each frame until it is live. One that no longer exists was dropped
            // above.
            if (!c->live) {
                pendingStart.push_back(h);
                continue;
            }
            // Set before the call, so Started() is already true inside Start.
            c->started = true;
            c->Start();
        }
    }

    // The passes walk by index up to a fixed count. Components added by a hook are appended beyond
    // it, and destroyed ones leave a null slot instead of shifting the rest, so no component is
    // skipped or called twice.
    const std::size_t count = registry.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry[i];
        if (c && c->live && c->started)
            c->Update();
    }

    tasks->Step();
    tweens->Step(clock.deltaTime(), clock.unscaledDeltaTime());

    // The new count takes in components added since Update, but the started check still keeps them
    // out until their Start has run.
    const std::size_t lateCount = registry.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        Component* c = registry[i];
        if (c && c->live && c->started)
            c->LateUpdate();
    }

    runDestroyQueue();
    // Closes the gaps in place and keeps the order: with [A, null, B], B moves to slot 1, its
    // registryIndex becomes 1 and the size becomes 2. This must wait until the passes are over,
    // since they rely on stable indices.
    if (registryHoles > 0) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < registry.size(); ++r) {
            if (!registry[r])
                continue;
            registry[r]->registryIndex = static_cast<int>(w);
            registry[w++] = registry[r];
        }
        registry.resize(w);
        registryHoles = 0;
    }
    inFrame = false;
}

void Engine::SendApplicationPause(bool paused) {
    const std::size_t count = registry.size();
    // Only live is checked, not started, so a component can hear this before its Start.
    for (std::size_t i = 0; i < count; ++i)
        if (Component* c = registry[i]; c && c->live)
            c->OnApplicationPause(paused);
}

void Engine::SendApplicationQuit() {
    const std::size_t count = registry.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Component* c = registry[i]; c && c->live)
            c->OnApplicationQuit();
}

Scene* Engine::CreateScene(std::string name) {
    // Scenes are held by pointer, so the returned address stays valid when the vector grows or
    // loses other entries.
    scenes.push_back(std::make_unique<Scene>(std::move(name)));
    activeScene = scenes.back().get();
    return activeScene;
}

void Engine::SetActiveScene(Scene* scene) {
    if (scene && scene->loaded && !scene->persistent)
        activeScene = scene;
}

// With duplicate names the earliest one in the list wins. Held scenes are found too.
Scene* Engine::FindScene(std::string_view name) const {
    for (auto& s : scenes)
        if (s->name == name)
            return s.get();
    return nullptr;
}

// A scene that is not in the loaded list, the persistent one included, is ignored.
void Engine::UnloadScene(Scene* scene) {
    auto it = std::find_if(scenes.begin(), scenes.end(), [scene](auto& s) { return s.get() == scene; });
    if (it == scenes.end())
        return;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes.erase(it);
    owned->loaded = false;
    for (auto& root : owned->roots)
        Destroy(root.get());
    // The scene leaves the loaded list now, so searches no longer reach its objects, but it is
    // kept here because its roots still point to it until they are destroyed.
    unloading.push_back(std::move(owned));
    // May become null when no open scene is left; CreateObject then makes a new one for the next
    // root.
    if (activeScene == scene)
        activeScene = lastOpenScene();
}

Scene* Engine::lastOpenScene() const {
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
        if (!(*it)->held)
            return it->get();
    return nullptr;
}

Scene* Engine::ReplaceScenes(std::string name) {
    while (!scenes.empty())
        UnloadScene(scenes.back().get());
    return CreateScene(std::move(name));
}

Scene* Engine::LoadScene(std::string_view name) {
    const std::vector<SceneBuildStep>* steps = sceneRegistry->Find(name);
    // Checked before anything is replaced, so an unknown name leaves the loaded scenes as they
    // were.
    if (!steps) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return nullptr;
    }
    // The steps are copied: a step may register scenes.
    const std::vector<SceneBuildStep> copy = *steps;
    Scene* scene = ReplaceScenes(std::string(name));
    for (const SceneBuildStep& step : copy)
        if (step.build)
            buildInto(*scene, step.build);
    return scene;
}

std::shared_ptr<AsyncSceneLoad> Engine::LoadSceneAsync(std::string_view name) {
    return sceneLoads->Start(name);
}

// Unlike CreateScene this leaves activeScene alone, so the running game goes on adding its objects
// to its own scene.
Scene* Engine::createHeldScene(std::string name) {
    scenes.push_back(std::make_unique<Scene>(std::move(name)));
    Scene* scene = scenes.back().get();
    scene->held = true;
    return scene;
}

void Engine::buildInto(Scene& scene, const std::function<void(Engine&)>& build) {
    Scene* previous = activeScene;
    activeScene = &scene;
    build(*this);
    // The step may have unloaded scenes; the previous one is restored only while it is loaded.
    const bool previousLoaded =
        std::any_of(scenes.begin(), scenes.end(), [previous](auto& s) { return s.get() == previous; });
    activeScene = previousLoaded ? previous : lastOpenScene();
}

void Engine::switchTo(Scene& held) {
    // Collected first, because UnloadScene erases from the list that would otherwise be walked.
    std::vector<Scene*> old;
    for (auto& s : scenes)
        if (s.get() != &held)
            old.push_back(s.get());
    for (Scene* scene : old) {
        UnloadScene(scene);
        // Destroyed now rather than at the end of the frame: the new scene wakes without the old one.
        auto& unloaded = *unloading.back();
        auto roots = unloaded.roots;
        for (auto& root : roots)
            destroyNow(root.get());
    }
    // Both are set before the refresh: refreshHierarchy reads the held flag to decide whether
    // roots are active, and roots created by an Awake should land in this scene.
    held.held = false;
    activeScene = &held;
    auto roots = held.roots;
    for (auto& root : roots)
        root->refreshHierarchy();
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    if (parent) {
        raw->parent = parent;
        parent->children.push_back(std::move(object));
    } else {
        if (!activeScene)
            CreateScene("Main");
        raw->scene = activeScene;
        activeScene->roots.push_back(std::move(object));
    }
    // Worked out directly, since a new object has no components or children to notify. A root in a
    // held scene starts inactive even though its activeSelf is set.
    raw->activeInHierarchy = raw->activeSelf && (parent ? parent->activeInHierarchy : !activeScene->held);
    return raw;
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyQueued)
        return;
    // Flagged at once, so a second Destroy does nothing and searches skip the object, while its
    // hooks run only when the queue is emptied.
    object->destroyQueued = true;
    destroyQueue.push_back(object->GetHandle());
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyQueued)
        return;
    destroyComponentQueue.push_back(component->GetHandle());
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object)
        return;
    GameObject* root = object;
    while (root->parent)
        root = root->parent;
    // A root without a scene has already been released, and one in the persistent set needs no
    // move.
    if (!root->scene || root->scene == persistent.get())
        return;
    // Keeps the object alive between leaving the old list and entering the new one.
    std::shared_ptr<GameObject> self = root->shared_from_this();
    std::erase(root->scene->roots, self);
    const bool wasHeld = root->scene->held;
    root->scene = persistent.get();
    persistent->roots.push_back(std::move(self));
    // Out of a scene still being built, it wakes now.
    if (wasHeld)
        root->refreshHierarchy();
}

GameObject* Engine::FindObject(std::string_view name) const {
    GameObject* found = nullptr;
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        // An inactive or doomed object hides its whole subtree from the search.
        if (!o.activeInHierarchy || o.destroyQueued)
            return false;
        if (o.name == name) {
            found = &o;
            return true;
        }
        for (auto& c : o.children)
            if (walk(*c))
                return true;
        return false;
    };
    forEachRoot([&](GameObject& root) {
        // forEachRoot cannot be stopped early, so once there is a match the remaining roots are
        // passed over here.
        if (!found)
            walk(root);
    });
    return found;
}

void Engine::forEachRoot(const std::function<void(GameObject&)>& fn) const {
    for (auto& s : scenes) {
        // Scenes under construction are out of sight until they are switched in.
        if (s->held)
            continue;
        for (auto& r : s->roots)
            fn(*r);
    }
    for (auto& r : persistent->roots)
        fn(*r);
}

void Engine::registerComponent(Component* c) {
    // The index lets unregisterComponent find the slot without a search; registration order is
    // also the order of the Update calls.
    c->registryIndex = static_cast<int>(registry.size());
    registry.push_back(c);
    pendingStart.push_back(c->GetHandle());
}

void Engine::unregisterComponent(Component* c) {
    // The slot is cleared only if it still holds this component, and the index is then set to -1,
    // so a repeated call changes nothing.
    if (c->registryIndex >= 0 && c->registryIndex < static_cast<int>(registry.size()) &&
        registry[c->registryIndex] == c) {
        registry[c->registryIndex] = nullptr;
        ++registryHoles;
    }
    c->registryIndex = -1;
}

void Engine::runDestroyQueue() {
    // Destruction hooks may queue more; keep going until the queues are empty.
    while (!destroyQueue.empty() || !destroyComponentQueue.empty()) {
        // Taken out before the loop, so hooks can queue more without disturbing it. In each round
        // components go before objects.
        auto components = std::move(destroyComponentQueue);
        destroyComponentQueue.clear();
        for (auto& h : components)
            if (Component* c = h.Get())
                destroyComponentNow(c);
        auto objects = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto& h : objects)
            if (GameObject* o = h.Get())
                destroyNow(o);
    }
    // An unloaded scene is freed only when its last root has gone.
    unloading.erase(
        std::remove_if(unloading.begin(), unloading.end(), [](auto& s) { return s->roots.empty(); }),
        unloading.end());
}

void Engine::destroyComponentNow(Component* component) {
    // Holds the component until the function ends, since erasing it from the owner may drop the
    // last other reference.
    std::shared_ptr<Component> keep = component->shared_from_this();
    tasks->StopAllOf(*component);
    if (component->live) {
        component->live = false;
        component->OnDisable();
    }
    component->destroyQueued = true;
    // A component that never woke gets no OnDestroy.
    if (component->awoken)
        component->OnDestroy();
    unregisterComponent(component);
    GameObject* owner = component->owner;
    std::erase(owner->components, keep);
}

void Engine::destroyNow(GameObject* object) {
    std::shared_ptr<GameObject> keep = object->shared_from_this();
    object->destroyQueued = true;
    // Children first, so that a parent's hooks can still reach its children's state.
    auto children = object->children;
    // The children are walked in a copy because each removes itself from its parent's list in
    // releaseRoot.
    for (auto& child : children)
        destroyNow(child.get());
    auto components = object->components;
    // Two passes: every component is disabled before the first OnDestroy, so none is still live
    // when its neighbours are torn down.
    for (auto& c : components) {
        tasks->StopAllOf(*c);
        if (c->live) {
            c->live = false;
            c->OnDisable();
        }
    }
    for (auto& c : components) {
        c->destroyQueued = true;
        if (c->awoken)
            c->OnDestroy();
        unregisterComponent(c.get());
    }
    object->components.clear();
    // Detached last, so the hooks above can still reach the parent and the scene.
    releaseRoot(object);
}

// Serves children as well as roots: the object leaves whichever list holds it, and the link is
// cleared.
void Engine::releaseRoot(GameObject* object) {
    std::shared_ptr<GameObject> self = object->shared_from_this();
    if (object->parent) {
        std::erase(object->parent->children, self);
        object->parent = nullptr;
    } else if (object->scene) {
        std::erase(object->scene->roots, self);
        object->scene = nullptr;
    }
}

}  // namespace engine
