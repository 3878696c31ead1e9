/*
 * Clicks a toggle through queued pointer input and sets it from code, logging each onValueChanged
 * in a list so that the final state and the events raised are checked separately.
 */
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UIToggleTest : public UITestScene {
protected:
    GameObject* object = CreateUIObjectAt(eng, "Toggle", canvas, {100, 100, 80, 80});
    Toggle* toggle = object->AddComponent<Toggle>();
    std::vector<bool> changes;

    void SetUp() override {
        object->AddComponent<Image>();
        toggle->onValueChanged.Add([this](bool on) { changes.push_back(on); });
    }
};

TEST_F(UIToggleTest, ClicksFlipItAndEveryChangeIsRaised) {
    Click({140, 140});
    EXPECT_TRUE(toggle->IsOn());
    Click({140, 140});
    Drag({140, 140}, {170, 140});  // a drag is not a click
    toggle->interactable = false;
    Click({140, 140});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // The toggle is already off, so this raises nothing, and the silent call after it turns it on
    // unrecorded. Only the last SetIsOn adds the third entry.
    toggle->SetIsOn(false);
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->IsOn());
    toggle->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace engine::testing
