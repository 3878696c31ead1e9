/*
 * Checks how a rectangle is derived from anchors, pivot, offset and size, and how scale carries
 * through nested objects. Each test builds children under a panel or the canvas, sets fields
 * directly or through the setters, and compares the resulting world and local rectangles.
 * Rectangles are worked out from the current fields when they are asked for, so no frame is
 * stepped here. The y axis points up, and a rectangle's x and y are its lower-left corner.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/UIBuilders.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

// Compares with a small tolerance, since the values come from chains of float arithmetic.
void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

class UIRectTransformTest : public UITestScene {
protected:
    // An 800 x 400 panel whose lower-left corner is at (100, 100) of the canvas.
    GameObject* panel = CreateUIObjectAt(eng, "Panel", canvas, {100, 100, 800, 400});

    // Adds a bare RectTransform and leaves anchors, pivot and size to the caller.
    RectTransform* Child(GameObject* parent) {
        return eng.CreateObject("Child", parent)->AddComponent<RectTransform>();
    }
};

TEST_F(UIRectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect world;
    };
    const Case cases[] = {
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100, 800, 400}},
        {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 120, 780, 360}},
        {"stretch offset", {0, 0}, {1, 1}, {0, 0}, {5, 7}, {0, 0}, {105, 107, 800, 400}},
        {"centred point anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {400, 250, 200, 100}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {790, 440, 100, 50}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 60}, {100, 105, 800, 60}},
        {"lower-left pivot", {0, 0}, {0, 0}, {0, 0}, {25, 30}, {10, 10}, {125, 130, 10, 10}},
        // The pivot picks the reference point between the anchors on each axis.
        {"middle half", {0.25f, 0}, {0.75f, 1}, {0, 0.5f}, {10, 0}, {0, 0}, {310, 100, 400, 400}},
        {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}, {0, 0}, {40, 20}, {490, 280, 40, 20}},
    };
    // The size is the anchor span plus sizeDelta, and the pivot is placed at the matching point
    // between the anchors plus the offset. For "stretch with insets" the width is 800 - 20 = 780,
    // the pivot is at x = 100 + 400 = 500, and the left edge is 500 - 0.5 * 780 = 110. For "middle
    // half" the anchors span x 300 to 700, and pivot 0 with offset 10 gives a left edge of 310.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Child(panel);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        ExpectRect(rt->WorldRect(), c.world);
        // The local rectangle is the same size, placed around the pivot.
        ExpectRect(rt->LocalRect(),
                   {-c.pivot.x * c.world.width, -c.pivot.y * c.world.height, c.world.width, c.world.height});
    }
}

TEST_F(UIRectTransformTest, ParentScaleScalesNestedRectanglesAboutThePivot) {
    panel->transform.localScale = {2, 2, 1};  // pivot at its lower-left corner (100, 100)
    ExpectRect(panel->GetComponent<RectTransform>()->WorldRect(), {100, 100, 1600, 800});

    GameObject* child = CreateUIObjectAt(eng, "Child", panel, {10, 10, 50, 50});
    // The parent's scale applies to both offset and size: 100 + 2 * 10 = 120 and 2 * 50 = 100.
    ExpectRect(child->GetComponent<RectTransform>()->WorldRect(), {120, 120, 100, 100});

    // An object without a RectTransform passes its parent's rectangle through, with its own scale.
    GameObject* plain = eng.CreateObject("Plain", child);
    plain->transform.localScale = {0.5f, 1, 1};
    GameObject* grandchild = CreateUIObject(eng, "Grandchild", plain);
    // Both scales apply in x, 50 * 0.5 * 2 = 50, but only the panel's in y, 50 * 2 = 100.
    ExpectRect(grandchild->GetComponent<RectTransform>()->WorldRect(), {120, 120, 50, 100});

    auto* rt = child->GetComponent<RectTransform>();
    EXPECT_EQ(rt->CanvasToLocal({120, 120}), Vec2(0, 0));
    // The mapping removes the origin and then the scale: (220 - 120) / 2 = 50 and (170 - 120) / 2
    // = 25.
    EXPECT_EQ(rt->CanvasToLocal({220, 170}), Vec2(50, 25));
    EXPECT_EQ(rt->LocalToCanvas({50, 25}), Vec2(220, 170));

    // A mirrored child still reports a rectangle with positive size.
    child->transform.localScale = {-1, 1, 1};
    // Mirroring about the pivot at x = 120 makes the rectangle run left to 20, and that end
    // becomes its x.
    ExpectRect(rt->WorldRect(), {20, 120, 100, 100});
}

TEST_F(UIRectTransformTest, SizeSettersKeepAnchorsSoTheRectStillFollowsItsParent) {
    RectTransform* rt = Child(panel);
    rt->StretchToParent();
    rt->SetSize({600, 300});
    // With stretched anchors sizeDelta is the difference from the parent's size: 600 - 800 = -200
    // and 300 - 400 = -100.
    EXPECT_EQ(rt->sizeDelta, Vec2(-200, -100));
    EXPECT_EQ(rt->Size(), Vec2(600, 300));
    EXPECT_EQ(rt->anchorMin, Vec2(0, 0));
    EXPECT_EQ(rt->anchorMax, Vec2(1, 1));

    rt->SetWidth(500);
    EXPECT_EQ(rt->Size(), Vec2(500, 300));
    rt->SetHeight(100);
    EXPECT_EQ(rt->Size(), Vec2(500, 100));

    panel->GetComponent<RectTransform>()->SetWidth(1000);
    // The width was stored as 500 - 800 = -300, so a parent 1000 wide gives 700. The height does
    // not depend on the parent's width and stays.
    EXPECT_EQ(rt->Size(), Vec2(700, 100));
}

TEST_F(UIRectTransformTest, MoveInCanvasIsInCanvasUnitsUnderAScaledParent) {
    panel->transform.localScale = {2, 2, 1};
    GameObject* child = CreateUIObjectAt(eng, "Child", panel, {10, 10, 50, 50});
    auto* rt = child->GetComponent<RectTransform>();
    rt->SetAnchoredX(30);
    rt->SetAnchoredY(-5);
    EXPECT_EQ(rt->anchoredPosition, Vec2(30, -5));
    Rect before = rt->WorldRect();
    rt->MoveInCanvas({40, 10});
    // The canvas distance is divided by the parent's scale of 2 before it is added: 30 + 20 = 50
    // and -5 + 5 = 0.
    EXPECT_EQ(rt->anchoredPosition, Vec2(50, 0));
    ExpectRect(rt->WorldRect(), {before.x + 40, before.y + 10, before.width, before.height});
}

TEST_F(UIRectTransformTest, TheCanvasObjectAlwaysCoversTheReferenceResolution) {
    auto* rt = canvas->GetComponent<RectTransform>();
    // None of these writes may show: the canvas takes its rectangle from the reference resolution
    // instead of its own fields.
    rt->sizeDelta = {5, 5};
    rt->anchoredPosition = {300, 300};
    rt->SetSize({10, 10});
    ExpectRect(rt->WorldRect(), {0, 0, 1920, 1080});
    ExpectRect(rt->LocalRect(), {-960, -540, 1920, 1080});

    canvas->GetComponent<Canvas>()->referenceResolution = {1280, 720};
    GameObject* full = CreateUIObject(eng, "Full", canvas);
    ExpectRect(full->GetComponent<RectTransform>()->WorldRect(), {0, 0, 1280, 720});
    GameObject* centred = CreateUIObject(eng, "Centred", canvas, Vec2{100, 40});
    // Centred in the new resolution: (1280 - 100) / 2 = 590 and (720 - 40) / 2 = 340.
    ExpectRect(centred->GetComponent<RectTransform>()->WorldRect(), {590, 340, 100, 40});
}

}  // namespace
}  // namespace engine::testing
