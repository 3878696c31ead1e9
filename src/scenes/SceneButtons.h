#pragma once
// The buttons, toggles and sliders each scene offers to presses by name: the headless game runner presses
// them
// (`--press NAME@T`, `--slide NAME=VALUE@T`) and lists them (`--list-buttons`). A scene declares its buttons
// when it registers; a button is found by the name of its object among the active objects of the loaded
// scenes and the persistent set. A name ending in "*" stands for a family whose members the scene numbers as
// it builds them ("ChapterButton_*": "ChapterButton_1", "ChapterButton_2", ...).

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Engine;
class Selectable;
class Slider;
}  // namespace engine

struct DeclaredButton {
    enum class Control { Button, Slider };
    std::string name;
    std::string meaning;  // a few words for the list
    Control control = Control::Button;
};

namespace SceneButtons {

// Replaces what the scene declared before, so a scene registered twice lists its buttons once.
void Declare(const std::string& scene, std::vector<DeclaredButton> buttons);
// Every scene that declared buttons, by name, with its buttons in declaration order.
std::vector<std::pair<std::string, std::vector<DeclaredButton>>> All();

// The active button of that object name, or nothing.
engine::Button* Find(engine::Engine& engine, std::string_view name);
// The active button, or else toggle, of that object name: what a press by name may press.
engine::Selectable* FindPressable(engine::Engine& engine, std::string_view name);

// What a press on a button found this way does: a press and a release at the middle of its rectangle,
// delivered with the next frame's input, so that whatever covers the button (a popup, the loading
// overlay) takes the press instead, as it would a player's. Returns whether the button itself is what
// the press lands on now.
bool Press(engine::Engine& engine, engine::Selectable& button);

// The active slider of that object name, or nothing.
engine::Slider* FindSlider(engine::Engine& engine, std::string_view name);

// A press and a release on the slider's track where its value would be `value` (kept inside its range),
// delivered as Press delivers them. Returns whether the press lands on the slider now.
bool Slide(engine::Engine& engine, engine::Slider& slider, float value);

}  // namespace SceneButtons
