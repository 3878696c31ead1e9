#pragma once
// Tints the auto-mode button: dimmed while auto mode is on, light while it is off. Pressing it is bound
// to DialogueSystem::ToggleAuto in the scene.

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Image;
}
class DialogueSystem;

class AutoButton : public engine::Component {
public:
    engine::Handle<DialogueSystem> system;
    engine::Handle<engine::Image> image;
    engine::Color lighten{1, 1, 1, 1};
    engine::Color dimmed{0.5f, 0.5f, 0.5f, 1};

protected:
    void Awake() override;
    void Update() override;
};
