#pragma once
// A template is a value that builds a fresh object tree when instantiated: a builder function with the
// values it was configured with captured inside. There is no copying of live objects.

#include <functional>
#include <string>

#include "engine/Engine.h"

namespace engine {

template <class T = GameObject>
class Template {
  public:
    using Builder = std::function<T*(GameObject* parent)>;

    Template() = default;
    explicit Template(Builder builder) : builder(std::move(builder)) {}

    bool IsSet() const { return static_cast<bool>(builder); }
    explicit operator bool() const { return IsSet(); }
    // Builds a new instance under `parent` (a root of the active scene when null).
    T* Instantiate(GameObject* parent = nullptr) const { return builder ? builder(parent) : nullptr; }

  private:
    Builder builder;
};

}  // namespace engine
