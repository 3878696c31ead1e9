#pragma once
// Shows the frame rate in a label, from a frame time smoothed over the last frames of real time.

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class RichTextLabel;
}

class ShowFPS : public engine::Component {
public:
    engine::Handle<engine::RichTextLabel> fpsText;
    // Seconds, smoothed.
    float deltaTime = 0;

protected:
    void Update() override;

private:
    long long shown = -1;
};
