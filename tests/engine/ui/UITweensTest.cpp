/*
 * Runs the UI tween helpers on one image's fade group, rectangle, fill and colour, stepping the
 * harness by fixed times and reading the fields back. The first test takes a table of helpers
 * through a check at half time and another at the end. The other two run several tweens on one
 * object at once, then kill by target or destroy one component, and check that the remaining
 * tweens still finish.
 */
#include "engine/ui/UITweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UITweensTest : public UITestScene {
protected:
    // Members initialise in declaration order, so the image must come first: the widget is taken
    // from it, and the rectangle and fade group from the widget.
    Image* image = CreateImage(eng, "Widget", canvas, {100, 200, 300, 400});
    GameObject* widget = image->gameObject();
    RectTransform* rect = widget->GetComponent<RectTransform>();
    FadeGroup* group = widget->AddComponent<FadeGroup>();
};

TEST_F(UITweensTest, EachHelperMovesItsValueLinearlyToTheExactEnd) {
    // These starts differ from the ends so that movement shows: black at alpha 1 heading for (1,
    // 0.5, 0, 0) passes (0.5, 0.25, 0, 0.5).
    group->alpha = 0;
    image->SetFillAmount(0);
    image->color = Color::Black();
    // The start is a callable so that building the table creates no tween; each begins when the
    // loop below reaches its case.
    struct Case {
        std::string name;
        std::function<Tween&()> start;
        std::function<std::vector<float>()> read;
        std::vector<float> half, end;
    };
    const std::vector<Case> cases = {
        {"fade",
         [&]() -> Tween& { return TweenFade(*group, 1, 1); },
         [&] { return std::vector{group->alpha}; },
         {0.5f},
         {1}},
        {"anchor pos",
         [&]() -> Tween& {
             return TweenAnchorPos(*rect, {300, -200}, 1);
         },
         [&] {
             return std::vector{rect->anchoredPosition.x, rect->anchoredPosition.y};
         },
         {200, 0},
         {300, -200}},
        {"anchor x",
         [&]() -> Tween& { return TweenAnchorPosX(*rect, 700, 1); },
         [&] {
             // Both axes are read to show that y stays at -200 while x goes from 300, left by the
             // case before, through 500 to 700.
             return std::vector{rect->anchoredPosition.x, rect->anchoredPosition.y};
         },
         {500, -200},
         {700, -200}},
        {"anchor y",
         [&]() -> Tween& { return TweenAnchorPosY(*rect, 200, 1); },
         [&] {
             return std::vector{rect->anchoredPosition.x, rect->anchoredPosition.y};
         },
         {700, 0},
         {700, 200}},
        {"size delta",
         [&]() -> Tween& {
             return TweenSizeDelta(*rect, {500, 0}, 1);
         },
         [&] {
             return std::vector{rect->sizeDelta.x, rect->sizeDelta.y};
         },
         {400, 200},
         {500, 0}},
        {"fill amount",
         [&]() -> Tween& { return TweenFillAmount(*image, 1, 1); },
         [&] { return std::vector{image->FillAmount()}; },
         {0.5f},
         {1}},
        {"colour",
         [&]() -> Tween& { return TweenColor(*image, Color(1, 0.5f, 0, 0), 1); },
         [&] {
             return std::vector{image->color.r, image->color.g, image->color.b, image->color.a};
         },
         {0.5f, 0.25f, 0, 0.5f},
         {1, 0.5f, 0, 0}},
    };
    // Each case starts where the previous one ended, so the start value is read when the tween begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool completed = false;
        // Linear easing puts the midpoint value at half time. The callback refers to this
        // iteration's flag, so the tween has to finish before the iteration ends.
        c.start().SetEase(Ease::Linear).OnComplete([&] { completed = true; });
        harness.StepFor(0.5);
        std::vector<float> half = c.read();
        ASSERT_EQ(half.size(), c.half.size());
        for (std::size_t i = 0; i < half.size(); ++i)
            EXPECT_NEAR(half[i], c.half[i], 1e-3);
        EXPECT_FALSE(completed);
        harness.StepFor(0.5);
        // Compared exactly, unlike the midpoint with its 1e-3 tolerance: a finished tween must
        // land on its target.
        EXPECT_EQ(c.read(), c.end);
        EXPECT_TRUE(completed);
    }
    EXPECT_EQ(eng.Tweens().ActiveCount(), 0u);
}

TEST_F(UITweensTest, KillingByTargetStopsOnlyThatComponentsTweens) {
    group->alpha = 0;
    TweenFade(*group, 1, 1).SetEase(Ease::Linear);
    TweenAnchorPosX(*rect, 1000, 1).SetEase(Ease::Linear);
    TweenFillAmount(*image, 0, 1).SetEase(Ease::Linear);
    harness.StepFor(0.25);
    EXPECT_TRUE(eng.Tweens().IsTweening(group));
    EXPECT_TRUE(eng.Tweens().IsTweening(rect));
    EXPECT_TRUE(eng.Tweens().IsTweening(image));

    // The same object carries all three; the fade alone stops where it is.
    EXPECT_EQ(eng.Tweens().Kill(group), 1);
    const float stoppedAt = group->alpha;
    EXPECT_NEAR(stoppedAt, 0.25f, 1e-3);
    EXPECT_FALSE(eng.Tweens().IsTweening(group));
    // With the 0.25 s already run, this passes the one-second length, so the two surviving tweens
    // reach their ends.
    harness.StepFor(1);
    EXPECT_EQ(group->alpha, stoppedAt);
    EXPECT_EQ(rect->anchoredPosition.x, 1000);
    EXPECT_EQ(image->FillAmount(), 0);

    // Killed with completion, a fade jumps to its end.
    TweenFade(*group, 0.2f, 1);
    // One frame leaves the one-second fade unfinished, so the jump to 0.2 comes from the kill.
    harness.Step();
    EXPECT_EQ(eng.Tweens().Kill(group, true), 1);
    EXPECT_EQ(group->alpha, 0.2f);
}

TEST_F(UITweensTest, DestroyingTheComponentDropsItsTweenWithoutCompletion) {
    bool completed = false;
    TweenFade(*group, 0, 1).OnComplete([&] { completed = true; });
    TweenAnchorPosY(*rect, 50, 1);
    harness.Step();
    eng.Destroy(group);
    // Longer than both tweens, so a fade still running would have set the flag by now.
    harness.StepFor(1.5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(rect->anchoredPosition.y, 50);
    EXPECT_EQ(eng.Tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
