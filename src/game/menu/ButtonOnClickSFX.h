#pragma once
// Plays a sound effect through the sound service whenever the button on its object (or the one set in
// the scene) is clicked while this component is enabled.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/audio/AudioClip.h"

namespace engine {
class Button;
}

class ButtonOnClickSFX : public engine::Component {
public:
    engine::Handle<engine::Button> button;
    engine::AudioClipRef sfx;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ListenerId clickListener = 0;
    engine::Handle<engine::Button> subscribed;
};
