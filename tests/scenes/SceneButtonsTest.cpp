// Scripted presses on sliders: they land on the track where the value lies, as a player's tap would.

#include "scenes/SceneButtons.h"

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UITestScene.h"

namespace {

// Sets a slider's direction, range and value, has SceneButtons press it, and steps the harness
// once before reading the value back, because the press is judged by what the slider holds after a
// frame and not by the call's result alone.
class SceneButtonsSlide : public engine::testing::UITestScene {
protected:
    engine::GameObject* object = engine::CreateUIObjectAt(eng, "VolumeSlider", canvas, {100, 100, 1000, 50});
    engine::Slider* slider = object->AddComponent<engine::Slider>();

    void SetUp() override { object->AddComponent<engine::Image>(); }
};

TEST_F(SceneButtonsSlide, APressSetsTheValueWithinTheRangeInEitherDirection) {
    struct Case {
        engine::SliderDirection direction;
        float asked, expected;
    };
    // With the range -2 to 10, 2.5 lies 4.5 / 12 = 0.375 of the way up, so the two directions need
    // mirrored points for the same value. Values beyond the range end at its limits: -4 gives -2
    // and 25 gives 10.
    for (const Case& c : {Case{engine::SliderDirection::LeftToRight, 2.5f, 2.5f},
                          Case{engine::SliderDirection::RightToLeft, 2.5f, 2.5f},
                          Case{engine::SliderDirection::LeftToRight, 10, 10},
                          Case{engine::SliderDirection::RightToLeft, -4, -2},
                          Case{engine::SliderDirection::LeftToRight, 25, 10}}) {
        slider->direction = c.direction;
        slider->SetRange(-2, 10);
        // 4 is none of the expected values, so a press that changed nothing would fail in every
        // case.
        slider->SetValue(4);
        ASSERT_EQ(SceneButtons::FindSlider(eng, "VolumeSlider"), slider);
        EXPECT_TRUE(SceneButtons::Slide(eng, *slider, c.asked)) << c.asked;
        harness.Step();
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.asked;
    }
}

TEST_F(SceneButtonsSlide, WhatCoversTheSliderTakesThePress) {
    // Created after the slider on the same canvas and large enough to cover its whole rectangle.
    engine::CreateImage(eng, "Popup", canvas, {0, 0, 1920, 1080});
    slider->SetValue(0.5f);
    EXPECT_FALSE(SceneButtons::Slide(eng, *slider, 0.2f));
    harness.Step();
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    EXPECT_EQ(SceneButtons::FindSlider(eng, "NoSuchSlider"), nullptr);
}

}  // namespace
