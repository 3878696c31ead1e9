#pragma once
// The first-run hints of the main screen: one hint per tutorial stage, of which at most one is on
// screen, faded in and out. It does not decide the stage; the main screen counts it down.

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class FadeGroup;
}

class Tutorial : public engine::Component {
public:
    static constexpr float FadeSeconds = 0.6f;

    // One hint per stage, indexed by stage.
    std::vector<engine::Handle<engine::FadeGroup>> TutorialObjects;

    // Fades out the hint on screen, if any, and fades in the hint of `stage`.
    void SetStage(int stage);
    // Fades out the hint on screen and hides it; nothing when none is.
    void Disable();

    engine::FadeGroup* ActiveTutorialObject() const { return activeTutorialObject.Get(); }

private:
    int stageOf(const engine::FadeGroup& hint) const;

    engine::Handle<engine::FadeGroup> activeTutorialObject;
};
