#pragma once
// The two-way story choice: two options, with a dimmer behind them when either shows a picture. It
// fades in and takes presses only 1.5 s (real time) after it was shown, so a tap meant for the story
// does not pick an option by accident; once an option is taken it takes no further press until it is
// shown again. Hiding stops presses at once and fades it out.

#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/text/DialogueBox.h"

namespace engine {
class FadeGroup;
class GameObject;
}  // namespace engine
class TextChoiceButton;

enum class ChoiceSide { Left, Right };
const char* ChoiceSideName(ChoiceSide side);

// Contents: 0 choice key, then for the left option 1 text, 2 target row, 3 key value, 4 picture, and the
// same for the right option at 5 to 8.
class ChoiceDialogueBox : public DialogueBox {
public:
    static constexpr float PressableAfterSeconds = 1.5f;

    engine::Handle<engine::FadeGroup> fadeGroup;
    engine::Handle<TextChoiceButton> LeftButton;
    engine::Handle<TextChoiceButton> RightButton;
    engine::Handle<engine::GameObject> ImageChoiceDimmer;
    float fadeDuration = 0.4f;

    // Raised when a press takes an option.
    engine::Event<ChoiceDialogueBox&, ChoiceSide> Chosen;

    void ShowText(const DialogueContents& contents) override;
    void HideText() override;

    TextChoiceButton* Button(ChoiceSide side) const;
    // Whether a press would take an option now.
    bool CanBePressed() const;
    // A press on that option, as a click on it would be; false when it is not pressable.
    bool Press(ChoiceSide side);

protected:
    void OnEnable() override;
    void Start() override;

private:
    void stopPresses();
};
