/*
 * Checks how a canvas maps between window pixels and its own units, and which canvases are drawn
 * in what order. The first test works out the letterboxed viewport for several window sizes, then
 * sends its corners and another point through the mappings. The second adds canvases beside the
 * one the fixture supplies and reads the draw order back.
 */
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UICanvasTest : public UITestScene {};

TEST_F(UICanvasTest, ScreenPointsMapThroughTheLetterbox) {
    Canvas* c = canvas->GetComponent<Canvas>();
    struct Case {
        const char* name;
        Vec2 screenSize;
        Rect viewport;  // where the canvas lands in the window
    };
    const Case cases[] = {
        {"same size", {1920, 1080}, {0, 0, 1920, 1080}},
        {"double size", {3840, 2160}, {0, 0, 3840, 2160}},
        {"wider: bars left and right", {2400, 1080}, {240, 0, 1920, 1080}},
        {"square: bars above and below", {1080, 1080}, {0, 236.25f, 1080, 607.5f}},
    };
    // The smaller axis ratio sets the scale and the leftover space is split evenly. For 1080 x
    // 1080 the scale is 1080 / 1920 = 0.5625, so the height is 607.5 and each bar is (1080 -
    // 607.5) / 2 = 236.25.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rect v = c->ScreenViewport(k.screenSize);
        EXPECT_NEAR(v.x, k.viewport.x, 1e-3f);
        EXPECT_NEAR(v.y, k.viewport.y, 1e-3f);
        EXPECT_NEAR(v.width, k.viewport.width, 1e-3f);
        EXPECT_NEAR(v.height, k.viewport.height, 1e-3f);

        Vec2 low = c->ScreenToCanvas({v.x, v.y}, k.screenSize);
        Vec2 high = c->ScreenToCanvas({v.x + v.width, v.y + v.height}, k.screenSize);
        EXPECT_NEAR(low.x, 0, 1e-3f);
        EXPECT_NEAR(low.y, 0, 1e-3f);
        EXPECT_NEAR(high.x, 1920, 1e-2f);
        EXPECT_NEAR(high.y, 1080, 1e-2f);

        Vec2 back = c->CanvasToScreen(c->ScreenToCanvas({123, 456}, k.screenSize), k.screenSize);
        EXPECT_NEAR(back.x, 123, 1e-2f);
        EXPECT_NEAR(back.y, 456, 1e-2f);
    }
    // Width gives 960 / 1920 = 0.5 and height gives 1; the smaller one wins.
    EXPECT_FLOAT_EQ(c->ScaleFactor({960, 1080}), 0.5f);
    // A window of no size leaves points alone instead of dividing by zero.
    EXPECT_EQ(c->ScreenToCanvas({5, 6}, {0, 0}), Vec2(5, 6));
}

TEST_F(UICanvasTest, DrawOrderIsSortOrderThenSceneOrderAndSkipsDisabledCanvases) {
    GameObject* top = CreateCanvas(eng, "Top", 5);
    GameObject* second = CreateCanvas(eng, "Second");
    GameObject* off = CreateCanvas(eng, "Off", 9);
    off->GetComponent<Canvas>()->SetEnabled(false);
    GameObject* hidden = CreateCanvas(eng, "Hidden", 9);
    hidden->SetActive(false);

    std::vector<GameObject*> order;
    for (Canvas* c : Canvas::InDrawOrder(eng))
        order.push_back(c->gameObject());
    // Off and Hidden have the highest sort order, so they would come last if they were let in.
    EXPECT_EQ(order, (std::vector<GameObject*>{canvas, second, top}));
}

}  // namespace
}  // namespace engine::testing
