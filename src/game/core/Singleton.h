#pragma once
// The base of the game's services: one process-wide instance per service class, reached through
// Instance(). It adopts the instance placed in a loaded scene or makes one that survives scene changes.
// It does not order the start-up of services; each one is made on first use.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Log.h"

template <class T>
class Singleton : public engine::Component {
  public:
    // The service, or nullptr once a self-made instance was destroyed at shutdown.
    static T* Instance() {
        registerReset();
        if (applicationIsQuitting) {
            engine::Log::Warning(
                "[Singleton] Instance '" + TypeName() +
                "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance) {
            engine::Engine* engine = engine::Engine::Current();
            if (!engine) {
                engine::Log::Error("[Singleton] No engine is running; cannot reach '" + TypeName() + "'");
                return nullptr;
            }
            auto found = engine->FindObjectsOfType<T>();
            _instance = found.empty() ? nullptr : found.front();
            if (found.size() > 1) {
                engine::Log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopening the scene might fix it.");
                return _instance.Get();
            }
            if (found.empty()) {
                engine::GameObject* object = engine->CreateObject("");
                T* created = object->AddComponent<T>();
                _instance = created;
                object->SetName("(singleton) " + TypeName());
                engine->DontDestroyOnLoad(object);
                survivesSceneChanges = true;
                engine::Log::Info("[Singleton] An instance of " + TypeName() +
                                  " is needed in the scene, so '" + object->Name() +
                                  "' was created to survive scene changes.");
            } else {
                engine::Log::Info("[Singleton] Using instance already created: " +
                                  found.front()->gameObject()->Name());
            }
        }
        return _instance.Get();
    }

    static std::string TypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }

    // For tests and diagnostics.
    static bool SurvivesSceneChanges() { return survivesSceneChanges; }
    static bool ApplicationIsQuitting() { return applicationIsQuitting; }

  protected:
    Singleton() { registerReset(); }
    // The destruction hook sits in the destructor so that services overriding OnDestroy keep it.
    ~Singleton() override {
        if (survivesSceneChanges)
            applicationIsQuitting = true;
    }

  private:
    // A new engine is a new run of the game: every service class starts over.
    static void resetState() {
        _instance.Reset();
        survivesSceneChanges = false;
        applicationIsQuitting = false;
    }
    static void registerReset() {
        static bool registered = (engine::ProcessState::RegisterReset(&resetState), true);
        (void)registered;
    }

    static inline engine::Handle<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline bool survivesSceneChanges = false;
    static inline bool applicationIsQuitting = false;
};
