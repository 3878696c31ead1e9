#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

// A 1000-wide viewport at x = 100 over 3000-wide content (2000 units of travel), with a button on the
// content.
struct ScrollScene {
    explicit ScrollScene(Engine& eng, GameObject* canvas) {
        GameObject* view = CreateUIObjectAt(eng, "View", canvas, {100, 100, 1000, 300});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollView>();
        content = CreateUIObjectAt(eng, "Content", view, {0, 0, 3000, 300})->GetComponent<RectTransform>();
        scroll->content = content;
        button = CreateButton(eng, "Button", content->gameObject(), {50, 50, 200, 200});
        button->onClick.Add([this] { ++clicks; });
        scroll->onValueChanged.Add([this](Vec2 p) { positions.push_back(p.x); });
    }
    float ContentX() const { return content->WorldRect().x; }

    ScrollView* scroll;
    RectTransform* content;
    Button* button;
    int clicks = 0;
    std::vector<float> positions;
};

class UIScrollViewTest : public UITestScene {
protected:
    ScrollScene s{eng, canvas};
};

TEST_F(UIScrollViewTest, DraggingMovesTheContentAndStopsAtItsEdges) {
    s.scroll->inertia = false;
    Drag({600, 250}, {100, 250}, 5);
    EXPECT_FLOAT_EQ(s.ContentX(), -400);
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 0.25f);
    EXPECT_FLOAT_EQ(s.positions.back(), 0.25f);
    EXPECT_EQ(s.positions.size(), 5u);

    Drag({900, 250}, {-3000, 250});
    EXPECT_FLOAT_EQ(s.ContentX(), 1100 - 3000);  // right edges meet
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 1);

    Drag({200, 250}, {2500, 250});
    EXPECT_FLOAT_EQ(s.ContentX(), 100);
    EXPECT_FLOAT_EQ(s.positions.back(), 0);
}

TEST_F(UIScrollViewTest, NormalizedPositionPlacesTheContent) {
    s.scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(s.ContentX(), -900);
    EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 0.5f);
    s.scroll->SetHorizontalNormalizedPosition(2);
    EXPECT_EQ(s.scroll->NormalizedPosition(), Vec2(1, 0));
    s.scroll->SetHorizontalNormalizedPosition(1);  // no movement, no event
    EXPECT_EQ(s.positions, (std::vector<float>{0.5f, 1}));

    // Content narrower than the viewport stays at its left edge.
    s.content->SetWidth(500);
    s.scroll->SetHorizontalNormalizedPosition(0.7f);
    EXPECT_FLOAT_EQ(s.ContentX(), 100);
    Drag({600, 250}, {300, 250});
    EXPECT_FLOAT_EQ(s.ContentX(), 100);
    EXPECT_EQ(s.scroll->HorizontalNormalizedPosition(), 0);
}

TEST_F(UIScrollViewTest, ATapOnContentClicksAndADragFromItScrollsInstead) {
    s.scroll->inertia = false;
    Click({200, 200});
    EXPECT_EQ(s.clicks, 1);
    Drag({200, 200}, {100, 200});
    EXPECT_EQ(s.clicks, 1);
    EXPECT_FLOAT_EQ(s.ContentX(), 0);

    // Locked or switched off, it no longer scrolls.
    s.scroll->horizontal = false;
    Drag({600, 200}, {100, 200});
    s.scroll->horizontal = true;
    s.scroll->SetEnabled(false);
    Drag({600, 200}, {100, 200});
    EXPECT_FLOAT_EQ(s.ContentX(), 0);
    EXPECT_EQ(s.clicks, 1);
}

// Drags `perFrame` units left for four frames, releases, and records the content's x every frame until
// it stops coasting.
std::vector<float> Fling(float perFrame) {
    Harness h;
    ScrollScene s(h.engine(), CreateCanvas(h.engine(), "Canvas"));
    InputDispatcher& input = h.engine().Input();
    Vec2 p{1000, 250};
    input.QueuePointerDown(p);
    h.Step();
    for (int i = 0; i < 4; ++i) {
        p.x -= perFrame;
        input.QueuePointerMove(p);
        h.Step();
    }
    input.QueuePointerUp(p);
    std::vector<float> xs;
    for (int i = 0; i < 2000; ++i) {
        h.Step();
        xs.push_back(s.ContentX());
        if (s.scroll->Velocity() == 0)
            break;
    }
    return xs;
}

TEST_F(UIScrollViewTest, AReleasedDragCoastsSlowerEachFrameAndStops) {
    std::vector<float> xs = Fling(30);
    ASSERT_GT(xs.size(), 10u);
    ASSERT_LT(xs.size(), 2000u);
    // It keeps going the way it was dragged, each step shorter than the one before.
    float lastStep = 30;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        float step = xs[i - 1] - xs[i];
        EXPECT_GE(step, 0);
        EXPECT_LE(step, lastStep);
        lastStep = step;
    }
    EXPECT_LT(xs.back(), 100 - 120 - 300);  // well past where the drag let go
    EXPECT_GT(xs.back(), 1100 - 3000);      // but short of the far edge
    // The same input gives the same motion.
    EXPECT_EQ(Fling(30), xs);

    // A hard fling stops in the frame it reaches the edge.
    std::vector<float> hard = Fling(200);
    EXPECT_FLOAT_EQ(hard.back(), 1100 - 3000);
    EXPECT_EQ(std::count(hard.begin(), hard.end(), hard.back()), 1);
}

TEST_F(UIScrollViewTest, APressStopsTheCoastAndInertiaCanBeSwitchedOff) {
    Drag({1000, 250}, {880, 250});
    harness.Step(3);
    EXPECT_NE(s.scroll->Velocity(), 0);
    input.QueuePointerDown({500, 250});
    harness.Step();
    float held = s.ContentX();
    harness.Step(10);
    EXPECT_EQ(s.ContentX(), held);
    input.QueuePointerUp({500, 250});
    harness.Step();

    s.scroll->inertia = false;
    Drag({1000, 250}, {880, 250});
    float released = s.ContentX();
    harness.Step(10);
    EXPECT_EQ(s.ContentX(), released);
}

}  // namespace
}  // namespace engine::testing
