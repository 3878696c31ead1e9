#pragma once
// The engine: loaded scenes and the persistent set, object creation and deferred destruction, the
// clocks, and the frame loop that drives components, tasks and tweens. One engine stands for one run of
// the game; making a new engine starts the process-wide services afresh.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Scene.h"
#include "engine/Task.h"
#include "engine/Time.h"

namespace engine {

class TweenRunner;
class InputDispatcher;
class AsyncSceneLoad;
class SceneLoads;
class SceneRegistry;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently made engine that still lives.
    static Engine* Current();

    // Runs one frame of `dt` unscaled seconds.
    void Step(double dt) { StepTo(clock.unscaledTime() + dt); }
    // Runs one frame that ends at the given unscaled time, in this order: queued input, a step of the
    // scene loads, Start of components that have not started, Update, tasks, tweens, LateUpdate,
    // deferred destruction.
    void StepTo(double unscaledTime);

    const Clock& GetClock() const { return clock; }
    double time() const { return clock.time(); }
    double unscaledTime() const { return clock.unscaledTime(); }
    double deltaTime() const { return clock.deltaTime(); }
    double unscaledDeltaTime() const { return clock.unscaledDeltaTime(); }
    double timeScale() const { return clock.timeScale(); }
    std::int64_t frameCount() const { return clock.frameCount(); }
    void SetTimeScale(double scale) { clock.SetTimeScale(scale); }

    // Scenes. A new scene becomes the active one, where new root objects go.
    Scene* CreateScene(std::string name);
    Scene* ActiveScene() const { return activeScene; }
    void SetActiveScene(Scene* scene);
    Scene* FindScene(std::string_view name) const;
    Scene* PersistentScene() const { return persistent.get(); }
    // Unloads a scene: its objects are destroyed at the end of the frame.
    void UnloadScene(Scene* scene);
    // Unloads every loaded scene (not the persistent set) and makes a new active one.
    Scene* ReplaceScenes(std::string name);
    const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return scenes; }

    // The scenes that can be loaded by name.
    SceneRegistry& Scenes() { return *sceneRegistry; }
    // Replaces the loaded scenes with a registered scene, built at once; nothing for an unknown name.
    Scene* LoadScene(std::string_view name);
    // Starts building a registered scene over the next frames (see AsyncSceneLoad); nothing, with an
    // error logged, for an unknown name.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name);

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Marks for destruction at the end of the current (or, between frames, the next) frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Moves a root object (or the root above it) into the persistent set.
    void DontDestroyOnLoad(GameObject* object);

    // Components of type T on active objects of every loaded scene and the persistent set.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachRoot([&](GameObject& root) { root.GetComponentsInChildren<T>(out, includeInactive); });
        std::erase_if(out, [](T* t) { return t->gameObject()->IsDestroyQueued(); });
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    // The first active object of that name among the roots and their descendants.
    GameObject* FindObject(std::string_view name) const;

    // Runs an action at the start of the next frame, with the input events, after the clocks moved.
    void QueueFrameStartAction(std::function<void()> action) {
        frameStartActions.push_back(std::move(action));
    }

    // The platform's word that the app goes to the background or comes back, and that it quits: every
    // live component hears it at once, in registration order, outside the frame loop. Components added
    // meanwhile do not.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    TaskScheduler& Tasks() { return *tasks; }
    TweenRunner& Tweens() { return *tweens; }
    InputDispatcher& Input() { return *input; }

private:
    friend class GameObject;
    friend class Component;
    friend class SceneLoads;

    void forEachRoot(const std::function<void(GameObject&)>& fn) const;
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void destroyNow(GameObject* object);
    void destroyComponentNow(Component* component);
    void runDestroyQueue();
    void releaseRoot(GameObject* object);
    // The newest loaded scene that is not held, or nothing.
    Scene* lastOpenScene() const;
    // A loaded scene whose objects stay asleep until switchTo.
    Scene* createHeldScene(std::string name);
    // Runs a build step with `scene` as the active scene, so that new roots land in it.
    void buildInto(Scene& scene, const std::function<void(Engine&)>& build);
    // Destroys every other loaded scene now and wakes `held` as the active scene.
    void switchTo(Scene& held);

    Clock clock;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<std::unique_ptr<Scene>> unloading;
    std::unique_ptr<Scene> persistent;
    Scene* activeScene = nullptr;

    std::vector<Component*> registry;
    std::size_t registryHoles = 0;
    std::vector<Handle<Component>> pendingStart;
    std::vector<Handle<GameObject>> destroyQueue;
    std::vector<std::function<void()>> frameStartActions;
    std::vector<Handle<Component>> destroyComponentQueue;
    bool inFrame = false;
    bool shuttingDown = false;

    std::unique_ptr<TaskScheduler> tasks;
    std::unique_ptr<TweenRunner> tweens;
    std::unique_ptr<InputDispatcher> input;
    std::unique_ptr<SceneRegistry> sceneRegistry;
    std::unique_ptr<SceneLoads> sceneLoads;
};

// Process-wide state (the services' singleton slots) registers a reset here; each new engine runs them.
class ProcessState {
public:
    static void RegisterReset(void (*reset)());
    static void ResetAll();
};

}  // namespace engine
