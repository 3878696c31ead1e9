#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UISliderTest : public UITestScene {
protected:
    // 1000 units wide from x = 100, so x = 100 + 1000 t points at t.
    GameObject* object = CreateUIObjectAt(eng, "Slider", canvas, {100, 100, 1000, 50});
    Slider* slider = object->AddComponent<Slider>();
    std::vector<float> changes;

    void SetUp() override {
        object->AddComponent<Image>();
        slider->onValueChanged.Add([this](float v) { changes.push_back(v); });
    }
    static Vec2 At(float t) { return {100 + 1000 * t, 125}; }
};

TEST_F(UISliderTest, PressAndDragSetTheValueFromThePointer) {
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    input.QueuePointerDown(At(0.34f));
    harness.Step();
    EXPECT_EQ(slider->Value(), 3);
    // Moves inside one whole number change nothing and raise nothing.
    for (float t : {0.36f, 0.66f, 0.68f, 1.5f}) {
        input.QueuePointerMove(At(t));
        harness.Step();
    }
    input.QueuePointerUp(At(1.5f));
    harness.Step();
    EXPECT_EQ(changes, (std::vector<float>{3, 4, 7, 10}));
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1);
}

TEST_F(UISliderTest, TheSliderFollowsThePointerWithoutADragThreshold) {
    input.QueuePointerDown(At(0.5f));
    input.QueuePointerMove({At(0.5f).x + 3, 125});
    harness.Step();
    EXPECT_NEAR(slider->Value(), 0.503f, 1e-5f);
    EXPECT_TRUE(input.IsDragging());

    // Right to left reads the rectangle the other way round.
    slider->direction = SliderDirection::RightToLeft;
    input.QueuePointerMove(At(0.2f));
    harness.Step();
    EXPECT_NEAR(slider->Value(), 0.8f, 1e-5f);
}

TEST_F(UISliderTest, ANonInteractableSliderIgnoresThePointer) {
    slider->interactable = false;
    Drag(At(0.2f), At(0.8f));
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(UISliderTest, SettersClampRoundAndNotifyOnlyOnChange) {
    slider->SetRange(-1, 1);
    slider->SetValue(5);
    slider->SetValue(1);
    EXPECT_EQ(slider->Value(), 1);
    slider->SetValueWithoutNotify(-0.25f);
    EXPECT_EQ(slider->Value(), -0.25f);
    slider->SetNormalizedValue(0.75f);
    EXPECT_EQ(slider->Value(), 0.5f);
    // Narrowing the range pulls the value in; whole numbers round it.
    slider->SetRange(0, 0.25f);
    slider->SetRange(0, 4);
    slider->SetValue(2.6f);
    slider->SetWholeNumbers(true);
    EXPECT_EQ(changes, (std::vector<float>{1, 0.5f, 0.25f, 2.6f, 3}));
    // A range holding no whole number keeps the value inside the range.
    slider->SetRange(0.2f, 0.8f);
    EXPECT_EQ(slider->Value(), 0.8f);
}

}  // namespace
}  // namespace engine::testing
