#pragma once
// The keys the desktop commands share, over whatever the window shows: Enter and Escape press a popup's
// confirming and cancel buttons, and 1 and 2 the left and right option of a story choice, each as a
// click would, in the next frame's input. Each returns whether it took the key.

namespace engine {
class Engine;
}
class ChoiceDialogueBox;

namespace WindowKeys {

enum class PopupKey { Confirm, Cancel };

// Taken while a popup is up (the cancel key only where it has a cancel button); nothing is pressed
// while an ad video covers the popup.
bool PressPopup(engine::Engine& engine, PopupKey key);
// Taken when the box's options take presses and nothing covers them.
bool PressChoice(engine::Engine& engine, ChoiceDialogueBox* box, int option);

}  // namespace WindowKeys
