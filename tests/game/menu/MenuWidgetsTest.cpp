// The small widgets of the menu: tap areas, camera fit, drag threshold, button feedback, backgrounds
// and the kept overlay canvas.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Display.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/stage/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITestScene.h"
#include "game/menu/AdaptiveDragThreshold.h"
#include "game/menu/ButtonOnClickBounce.h"
#include "game/menu/ChapterButtonWaving.h"
#include "game/menu/ChapterPackBG.h"
#include "game/menu/FPSLock.h"
#include "game/menu/PillarBox.h"
#include "game/menu/PolygonRaycastTarget.h"
#include "game/menu/ScaleBreathingAnimation.h"
#include "game/menu/ShowFPS.h"
#include "game/menu/SystemUICanvas.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

// Adds nothing to the scene fixture. The tests of the pure functions ContainsPoint and ViewportFor
// use plain TEST, as they need no scene.
class MenuWidgetsTest : public engine::testing::UITestScene {};

// With this half-open rule, two squares side by side never both claim a point on their shared
// edge.
TEST(PolygonRaycastTargetTest, ContainsPointCountsLeftAndBottomEdgesButNotRightAndTop) {
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        Vec2 p;
        bool inside;
    };
    // The first entry names Case to fix the element type of the list; the bare braces after it
    // rely on that.
    for (Case c : {Case{{0.5f, 0.5f}, true},
                   {{0, 0.5f}, true},
                   {{1, 0.5f}, false},
                   {{0.5f, 0}, true},
                   {{0.5f, 1}, false},
                   {{-0.01f, 0.5f}, false},
                   {{0.5f, 1.01f}, false}})
        EXPECT_EQ(PolygonRaycastTarget::ContainsPoint(square, c.p), c.inside) << c.p.x << ", " << c.p.y;
    // An outline without points has no inside, and the call must cope with the empty list.
    EXPECT_FALSE(PolygonRaycastTarget::ContainsPoint({}, {0, 0}));
    // A concave outline: the notch between the two prongs is outside.
    const std::vector<Vec2> prongs{{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // Going right from x 0.5 at height 1.5, the outline is crossed at 1, 2 and 3, an odd count, so
    // the point is inside. From x 1.5 it is crossed at 2 and 3, an even count, so that point is
    // outside.
    EXPECT_TRUE(PolygonRaycastTarget::ContainsPoint(prongs, {0.5f, 1.5f}));
    EXPECT_FALSE(PolygonRaycastTarget::ContainsPoint(prongs, {1.5f, 1.5f}));
}

TEST_F(MenuWidgetsTest, TapsOnAPolygonButtonCountOnlyInsideItsOutline) {
    // A 400 x 200 button whose pivot sits at its lower-left corner, with a triangle over its left half
    // given from the rectangle's centre.
    engine::Button* button = engine::CreateButton(eng, "Diamond", canvas, {100, 100, 400, 200});
    GameObject* object = button->gameObject();
    auto* rect = object->GetComponent<engine::RectTransform>();
    // The collider's points count from the centre, not from the pivot. With the pivot in a corner,
    // mixing up the two would shift the triangle by half the button's size and the clicks would
    // show it.
    ASSERT_EQ(rect->pivot, (Vec2{0, 0}));
    // The centre lies at (300, 200), so on the canvas the corners are (100, 100), (300, 100) and
    // (100, 300).
    object->AddComponent<engine::PolygonCollider2D>()->points = {{-200, -100}, {0, -100}, {-200, 100}};
    object->AddComponent<PolygonRaycastTarget>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    const Rect placed = rect->WorldRect();
    ASSERT_EQ(placed, (Rect{100, 100, 400, 200}));

    Click({120, 120});  // near the triangle's right angle
    EXPECT_EQ(clicks, 1);
    Click({450, 250});  // inside the rectangle, outside the triangle
    EXPECT_EQ(clicks, 1);

    // Without the filter the whole rectangle takes taps again, so the same point that was refused
    // now counts.
    object->GetComponent<PolygonRaycastTarget>()->SetEnabled(false);
    Click({450, 250});
    EXPECT_EQ(clicks, 2);
}

TEST(PillarBoxTest, TallScreensGetBarsAboveAndBelowAndWideOnesAtTheSides) {
    struct Case {
        Vec2 screen;
        Rect viewport;
    };
    // The screen's aspect over the target's: 0.4615 / 1.777 = 0.26. The picture keeps that share
    // of the height, and each bar takes about 0.37.
    const float tall = (1080.f / 2340) / 1.777f;
    // 2.370 / 1.777 = 1.334, so the picture keeps 1 / 1.334 = 0.75 of the width, with about 0.125
    // on each side.
    const float wide = (2560.f / 1080) / 1.777f;
    // A screen of no size gets the full viewport, where working out an aspect would divide zero by
    // zero.
    for (Case c : {Case{{1080, 2340}, {0, (1 - tall) / 2, 1, tall}},
                   {{2560, 1080}, {(1 - 1 / wide) / 2, 0, 1 / wide, 1}},
                   {{0, 0}, {0, 0, 1, 1}}}) {
        const Rect v = PillarBox::ViewportFor(c.screen);
        EXPECT_FLOAT_EQ(v.x, c.viewport.x);
        EXPECT_FLOAT_EQ(v.y, c.viewport.y);
        EXPECT_FLOAT_EQ(v.width, c.viewport.width);
        EXPECT_FLOAT_EQ(v.height, c.viewport.height);
    }
    // The cases above compare against these two values, so they are checked here against plain
    // numbers.
    EXPECT_NEAR(tall, 0.26f, 0.001f);
    EXPECT_NEAR(wide, 1.334f, 0.001f);
    // 1920 x 1080 is a hair wider than 1.777: two thin bars at the sides rather than none.
    EXPECT_GT(PillarBox::ViewportFor({1920, 1080}).x, 0);
}

TEST_F(MenuWidgetsTest, PillarBoxFitsItsCameraWhenItStartsAndWhenTheScreenIsResized) {
    // Set before the camera exists, so the first fit already sees the tall screen.
    engine::Display::SetScreenSize({1080, 2340});
    GameObject* object = eng.CreateObject("Main Camera");
    auto* camera = object->AddComponent<engine::Camera>();
    object->AddComponent<PillarBox>();
    harness.Step();
    EXPECT_EQ(camera->viewport, PillarBox::ViewportFor({1080, 2340}));
    EXPECT_EQ(camera->ScreenSize(), (Vec2{1080, 2340}));

    engine::Display::SetScreenSize({2560, 1080});
    // Nothing calls the component after the resize; it has to notice the new size within this
    // step.
    harness.Step();
    EXPECT_EQ(camera->viewport, PillarBox::ViewportFor({2560, 1080}));
    // The band keeps 16:9 in pixels.
    const Rect band = camera->PixelRect();
    EXPECT_NEAR(band.width / band.height, 1.777f, 1e-3f);
}

TEST_F(MenuWidgetsTest, TheDragThresholdFollowsTheScreenDensity) {
    struct Case {
        float dpi;
        int pixels;
    };
    // The expected values fit 0.08 pixels per dpi: 100 gives 8, 160 gives 12.8 and so 13, and 400
    // gives 32.
    for (Case c : {Case{100, 8}, {160, 13}, {400, 32}}) {
        engine::Display::SetDpi(c.dpi);
        // A new object for each density, as the threshold is set when the component is added. The
        // last pass leaves 32 in place for the drags below.
        GameObject* object = eng.CreateObject("EventSystem");
        object->AddComponent<AdaptiveDragThreshold>();
        EXPECT_EQ(input.PixelDragThreshold(), c.pixels) << c.dpi;
    }

    // At 32 pixels, a 20-pixel wobble is still a click and a 40-pixel move is a drag.
    engine::Button* button = engine::CreateButton(eng, "Button", canvas, {0, 0, 1920, 1080});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Drag({500, 500}, {520, 500});
    EXPECT_EQ(clicks, 1);
    Drag({500, 500}, {540, 500});
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuWidgetsTest, WithoutADispatcherTheThresholdStaysAndAWarningIsLogged) {
    engine::LogCapture log;
    GameObject* object = eng.CreateObject("EventSystem");
    // Kept asleep until its dispatcher has been taken away; otherwise it would set the threshold
    // on being added.
    object->SetActive(false);
    auto* adaptive = object->AddComponent<AdaptiveDragThreshold>();
    adaptive->SetInputDispatcher(nullptr);
    object->SetActive(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, AdaptiveDragThreshold::NoDispatcherWarning));
    // Still -1, so the component wrote nothing to the scene's dispatcher.
    EXPECT_EQ(input.PixelDragThreshold(), -1);
}

TEST_F(MenuWidgetsTest, QuickClicksBounceFromTheRestScaleAndEndThere) {
    engine::Button* button = engine::CreateButton(eng, "Button", canvas, {800, 400, 300, 100});
    GameObject* object = button->gameObject();
    // A rest scale other than 1 shows that the bounce returns to the button's own scale and not to
    // a fixed one.
    object->transform.localScale = {2, 2, 1};
    auto* bounce = object->AddComponent<ButtonOnClickBounce>();
    bounce->power = {0.5f, 0.5f, 0};
    bounce->duration = 0.5f;
    Click({900, 450});
    harness.StepFor(0.1);
    EXPECT_NE(object->transform.localScale, (engine::Vec3{2, 2, 1}));
    // Lands 0.1 s into a 0.5 s bounce. Taking the scale of that moment as the rest scale would
    // leave the button the wrong size at the end.
    Click({900, 450});
    harness.StepFor(0.6);
    EXPECT_EQ(object->transform.localScale, (engine::Vec3{2, 2, 1}));

    // Re-enabling puts a half-bounced button back at rest.
    Click({900, 450});
    harness.StepFor(0.1);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(object->transform.localScale, (engine::Vec3{2, 2, 1}));
}

TEST_F(MenuWidgetsTest, ANewBackgroundFadesInOverTheOldOneAndChoosingTheShownOneAgainKeepsIt) {
    GameObject* holder = engine::CreateUIObject(eng, "Backgrounds", canvas);
    auto* switcher = holder->AddComponent<ChapterPackBG>();
    std::vector<engine::Image*> pictures;
    for (int i = 0; i < 2; ++i) {
        engine::Image* image = engine::CreateImage(eng, "BG" + std::to_string(i), holder, {0, 0, 1920, 1080});
        image->color.a = 0;
        pictures.push_back(image);
        switcher->BGs.emplace_back(image);
    }
    // There are only two backgrounds, so index 5 is out of range and must select nothing.
    switcher->SetActive(5);
    EXPECT_EQ(switcher->ActiveBG(), nullptr);

    switcher->SetActive(1);
    harness.StepFor(0.1);
    EXPECT_EQ(pictures[1]->color.a, 1);
    switcher->SetActive(0);
    EXPECT_EQ(pictures[1]->gameObject()->SiblingIndex(), 0);  // behind the new one
    harness.StepFor(0.15);
    EXPECT_EQ(pictures[0]->color.a, 1);
    // The old picture stays opaque until the new one covers it fully. Fading both at once would
    // let whatever is behind them show through.
    EXPECT_EQ(pictures[1]->color.a, 1);
    harness.StepFor(0.05);
    EXPECT_EQ(pictures[1]->color.a, 0);

    // Treating the shown picture as the old one too would fade it out and leave the screen empty.
    switcher->SetActive(0);
    harness.StepFor(0.5);
    EXPECT_EQ(pictures[0]->color.a, 1);
    EXPECT_EQ(switcher->ActiveBG(), pictures[0]);
}

TEST_F(MenuWidgetsTest, OnlyTheFirstSystemCanvasIsKept) {
    GameObject* first = engine::CreateCanvas(eng, "SystemUI");
    first->AddComponent<SystemUICanvas>();
    GameObject* second = engine::CreateCanvas(eng, "SystemUI");
    second->AddComponent<SystemUICanvas>();
    // Gives the second canvas time to be removed before the objects are counted.
    harness.Step();
    EXPECT_EQ(SystemUICanvas::Instance(), first->GetComponent<SystemUICanvas>());
    EXPECT_EQ(first->GetScene(), eng.PersistentScene());
    EXPECT_EQ(eng.FindObjectsOfType<SystemUICanvas>().size(), 1u);
    // Replacing the scenes leaves the persistent one alone, which is why the first canvas has to
    // be moved there.
    eng.ReplaceScenes("Next");
    harness.Step();
    EXPECT_EQ(SystemUICanvas::Instance(), first->GetComponent<SystemUICanvas>());
}

TEST_F(MenuWidgetsTest, FPSLockAsksForItsFrameRateWithoutVSync) {
    // The starting value is checked so that the later 0 is known to come from FPSLock.
    EXPECT_EQ(engine::Display::VSyncCount(), 1);
    GameObject* object = eng.CreateObject("FPS");
    // TargetFPS has to be set before the component wakes, because the rate is asked for on
    // activation, without a step.
    object->SetActive(false);
    object->AddComponent<FPSLock>()->TargetFPS = 30;
    object->SetActive(true);
    EXPECT_EQ(engine::Display::TargetFrameRate(), 30);
    EXPECT_EQ(engine::Display::VSyncCount(), 0);
}

TEST_F(MenuWidgetsTest, DecorationsFollowRealTimeAndTheScrolledList) {
    GameObject* heart = eng.CreateObject("Heart");
    heart->transform.localScale = {2, 2, 1};
    heart->AddComponent<ScaleBreathingAnimation>()->Power = 0.1f;
    harness.StepFor(0.5);  // sin(0.5 pi) = 1: the widest point
    // 2 x (1 + 0.1) = 2.2. The swing is a share of the object's own scale, not a fixed amount.
    EXPECT_NEAR(heart->transform.localScale.x, 2.2f, 1e-4f);
    eng.SetTimeScale(0);
    harness.StepFor(1);  // sin(1.5 pi) = -1, paused game or not
    // 1.5 s in all have passed in real time: 2 x (1 - 0.1) = 1.8.
    EXPECT_NEAR(heart->transform.localScale.y, 1.8f, 1e-4f);
    eng.SetTimeScale(1);

    // A chapter button at x 524 in a list scrolled to -100: its picture shifts by (-100 + 300) x 0.1.
    GameObject* list = engine::CreateUIObjectAt(eng, "List", canvas, {-100, 0, 3000, 600});
    GameObject* button = engine::CreateUIObjectAt(eng, "Chapter", list, {524, 100, 300, 400});
    GameObject* picture = engine::CreateUIObject(eng, "Picture", button, {300, 400});
    auto* waving = button->AddComponent<ChapterButtonWaving>();
    waving->contentTransform = picture;
    waving->xOffset = 5;
    harness.Step();
    // The scroll gives 200 x 0.1 = 20, and xOffset adds 5.
    EXPECT_FLOAT_EQ(engine::RectTransform::LocalPositionOf(*picture).x, 25);
}

TEST(ShowFPSTest, TheLabelShowsTheSmoothedRateRoundedUp) {
    // Has its own harness because the frame length decides the result.
    engine::Harness frames(0.021);  // 47.6 frames a second
    GameObject* canvas = engine::CreateCanvas(frames.engine(), "Canvas");
    auto* label = engine::CreateUIObject(frames.engine(), "FPS", canvas, {200, 80})
                      ->AddComponent<engine::RichTextLabel>();
    auto* fps = label->gameObject()->AddComponent<ShowFPS>();
    fps->fpsText = label;
    frames.Step();
    // The first frame counts a tenth: 0.0021 s reads as 477 frames a second.
    EXPECT_EQ(label->Text(), "477");
    frames.Step(300);
    // After 300 more frames the smoothed time has settled at 0.021 s, and 47.6 rounds up to 48.
    EXPECT_EQ(label->Text(), "48");
}

}  // namespace
