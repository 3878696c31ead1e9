#pragma once
// The overlay canvas of system messages that every scene shares: the first one made is kept across
// scene changes and any later copy (a scene that carries its own) destroys itself.

#include "engine/Component.h"
#include "engine/Handle.h"

class SystemUICanvas : public engine::Component {
public:
    // The kept canvas, or null.
    static SystemUICanvas* Instance();

    // Kept for the callers that hide the system UI; the canvas stays as it is.
    void HideUI() {}

protected:
    void Awake() override;
};
