#pragma once
// The chapter-complete panel that the chapter-complete effect switches on: it covers the story, fades
// in, and then its Continue button completes the chapter through the story scene's driver. The reward
// lines and the rest of its look are children the scene builds; this only gates the button.

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class FadeGroup;
}  // namespace engine

class ChapterCompletePanel : public engine::Component {
public:
    static constexpr float FadeInSeconds = 0.5f;

    // Taken from the panel's own object when none is set.
    engine::Handle<engine::FadeGroup> group;
    engine::Handle<engine::Button> continueButton;

    // The panel on screen now, or nothing.
    static ChapterCompletePanel* Showing();
    // Shown and faded in.
    bool CanBePressed() const;
    // Presses Continue as a click on it does; false while it cannot be pressed.
    bool PressContinue();

protected:
    void Awake() override;
    void OnEnable() override;
};
