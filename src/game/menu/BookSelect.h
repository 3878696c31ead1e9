#pragma once
// The carousel of book buttons on the main screen: a horizontal scroll view holding one button per
// book, which it lays out in slots, throws off screen or brings one of to the home slot. It starts no
// chapter; the buttons are bound to the main screen's book selection.

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class FadeGroup;
class ScrollView;
}  // namespace engine

class BookSelect : public engine::Component {
public:
    static constexpr float MoveSeconds = 0.5f;
    static constexpr engine::Vec2 HomeSlot{224, -365};
    static constexpr float SlotSpacing = 361;
    // How far a button flies off: times -1 for even positions, +1 for odd ones.
    static constexpr engine::Vec2 ThrowAwayOffset{200, 1065};

    // Element i is the button of book ID i + 1.
    std::vector<engine::Handle<engine::FadeGroup>> BookButtonObjects;
    engine::Handle<engine::ScrollView> scroll;

    // Brings the button of `bookID` to the home slot and throws the others off screen.
    void Select(int bookID);
    // Shows every button, interactive, and moves each to its slot.
    void EnableAll();
    // Throws every button off screen, one after the other, and hides it.
    void HideAll();
    // Throws every button off screen at once, hidden.
    void HideAllImmediate();

    // The slot of button i.
    static engine::Vec2 Slot(int index) { return {HomeSlot.x + SlotSpacing * index, HomeSlot.y}; }

private:
    void setScrollEnabled(bool enabled);
};
