/*
 * Exercises an orthographic camera inside a real engine stepped at 1/60 s: conversion between
 * world units and pixels, the choice of the main camera, and the tweens that zoom, move or shake
 * it. A fixture helper builds the cameras, so a size or screen that a test leaves alone is the
 * component's own default. Conversions are read straight after a property is set, with no step
 * between. The tween tests have to step the harness, since animated values and finished tweens
 * show up as frames pass.
 */
#include "engine/stage/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/TransformTweens.h"
#include "engine/Tween.h"
#include "engine/stage/CameraTweens.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
protected:
    Harness harness{1.0 / 60.0};
    Engine& engine = harness.engine();

    // A camera is not main unless the caller asks, so the main-camera test controls exactly which
    // ones compete.
    Camera* makeCamera(const char* name, Vec3 position = {0, 0, -10}, bool isMain = false) {
        GameObject* object = engine.CreateObject(name);
        object->transform.localPosition = position;
        auto* camera = object->AddComponent<Camera>();
        camera->isMain = isMain;
        return camera;
    }
};

TEST_F(CameraTest, WorldAndScreenPointsMapThroughPositionSizeViewportAndRotation) {
    struct Case {
        const char* name;
        Rect viewport;
        float rotationZ;
        Vec3 world;
        Vec2 screen;
    };
    // Camera at (2, 1) with size 5 on a 1920 × 1080 screen: the full view is 5 × 16/9 units each side.
    const float halfWidth = 5 * 16.0f / 9.0f;
    // The expected pixels follow from the scale: 1080 pixels show 2 × 5 units, so one unit is 108
    // pixels. In the rotated case the point lies 2 units along +x, which becomes 216 pixels below
    // the centre, at y = 324. The lower left corner has z = 3 to show that depth does not shift
    // the pixel.
    const Case cases[] = {
        {"centre", {0, 0, 1, 1}, 0, {2, 1, 0}, {960, 540}},
        {"upper right corner", {0, 0, 1, 1}, 0, {2 + halfWidth, 6, 0}, {1920, 1080}},
        {"lower left corner", {0, 0, 1, 1}, 0, {2 - halfWidth, -4, 3}, {0, 0}},
        // The right half of the screen: half the width in pixels, so half the width in world units.
        {"right half viewport centre", {0.5f, 0, 0.5f, 1}, 0, {2, 1, 0}, {1440, 540}},
        {"right half viewport right edge", {0.5f, 0, 0.5f, 1}, 0, {2 + halfWidth / 2, 1, 0}, {1920, 540}},
        // Turned a quarter counter-clockwise, the camera sees world +x at the bottom of the screen.
        {"rotated", {0, 0, 1, 1}, 90, {4, 1, 0}, {960, 540 - 2 * 540 / 5.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* camera = makeCamera(c.name, {2, 1, -10});
        camera->orthographicSize = 5;
        camera->viewport = c.viewport;
        camera->gameObject()->transform.localEulerAngles.z = c.rotationZ;

        Vec2 screen = camera->WorldToScreen(c.world);
        EXPECT_NEAR(screen.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(screen.y, c.screen.y, 1e-2f);
        // The depth argument comes back as z, so x and y are compared with the case's point and z
        // with 7. The tolerances match: 0.01 pixels is about 0.0001 units at 108 pixels per unit.
        Vec3 back = camera->ScreenToWorld(c.screen, 7);
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
        EXPECT_EQ(back.z, 7);
    }
}

TEST_F(CameraTest, ConversionsFollowTheWorldPositionAndScreenSizeAndSurviveDegenerateValues) {
    GameObject* rig = engine.CreateObject("Rig");
    rig->transform.localPosition = {10, 0, 0};
    Camera* camera = makeCamera("Camera", {0, 2, -10});
    // Parenting keeps the local position, so the camera ends up at world (10, 2), which the centre
    // check below relies on.
    camera->gameObject()->SetParent(rig);
    camera->SetScreenSize({1080, 1080});
    EXPECT_FLOAT_EQ(camera->Aspect(), 1);

    Vec2 centre = camera->WorldToScreen({10, 2, 0});
    EXPECT_NEAR(centre.x, 540, 1e-3f);
    EXPECT_NEAR(centre.y, 540, 1e-3f);
    Rect view = camera->WorldViewRect();
    // With an aspect of 1 the half width equals the size, here the default 5.4. The view therefore
    // runs from 4.6 to 15.4.
    EXPECT_NEAR(view.x, 10 - 5.4f, 1e-4f);
    EXPECT_NEAR(view.width, 10.8f, 1e-4f);

    // A zoom driven through zero and a screen of no size give finite numbers, not infinities.
    camera->orthographicSize = -1;
    // The point is one unit off the camera's centre on purpose: at the centre the offset is zero
    // and the scale would hardly be tested.
    Vec2 squashed = camera->WorldToScreen({11, 2, 0});
    EXPECT_TRUE(std::isfinite(squashed.x) && std::isfinite(squashed.y));
    camera->SetScreenSize({0, 0});
    Vec3 world = camera->ScreenToWorld({5, 5});
    EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
    // An empty screen has no ratio to compute (0 / 0), so the aspect falls back to 1.
    EXPECT_FLOAT_EQ(camera->Aspect(), 1);
}

TEST_F(CameraTest, MainIsTheFirstLiveCameraMarkedMain) {
    Camera* unmarked = makeCamera("Unmarked");
    Camera* off = makeCamera("Off", {}, true);
    off->SetEnabled(false);
    Camera* hidden = makeCamera("Hidden", {}, true);
    hidden->gameObject()->SetActive(false);
    Camera* first = makeCamera("First", {}, true);
    Camera* second = makeCamera("Second", {}, true);
    (void)unmarked;

    // Three cameras precede the expected one and each is passed over for its own reason: not
    // marked, component disabled, object inactive.
    EXPECT_EQ(Camera::Main(), first);
    engine.Destroy(first->gameObject());
    // Queued for destruction counts as gone at once.
    EXPECT_EQ(Camera::Main(), second);
    harness.Step();
    // This camera was created before the second one, so it takes over on becoming active: the
    // order in the scene decides, not the order of activation.
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::Main(), hidden);
    engine.Destroy(hidden->gameObject());
    engine.Destroy(second->gameObject());
    harness.Step();
    // Two cameras still exist here, one unmarked and one marked but disabled, and neither may
    // serve as a fallback.
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, OrthoSizeTweenTargetsTheCameraAndMovesTargetTheObject) {
    Camera* camera = makeCamera("Camera");
    GameObject* object = camera->gameObject();
    TweenOrthoSize(*camera, 2.7f, 1).SetEase(Ease::Linear);
    TweenLocalMove(*object, {4, 0, -10}, 1).SetEase(Ease::Linear);
    harness.StepFor(0.5);
    // Halfway from the default 5.4 to 2.7 is 4.05. The linear ease is what makes the midpoint this
    // simple.
    EXPECT_NEAR(camera->orthographicSize, 4.05f, 1e-4f);
    // The zoom is registered under the camera component and the move under its object, so each can
    // be queried and killed by itself.
    EXPECT_TRUE(engine.Tweens().IsTweening(camera));

    // Killing the zoom leaves the move running, and the other way round.
    EXPECT_EQ(engine.Tweens().Kill(camera), 1);
    harness.StepFor(0.5);
    EXPECT_NEAR(camera->orthographicSize, 4.05f, 1e-4f);
    EXPECT_EQ(object->transform.localPosition, Vec3(4, 0, -10));

    // Destroying the camera mid-zoom drops the tween without touching freed memory.
    TweenOrthoSize(*camera, 1, 1);
    // One frame gets the zoom under way before its target goes.
    harness.Step();
    engine.Destroy(object);
    harness.Step(3);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(CameraTest, ShakeMovesOnlyXAndYAndEndsWhereItStarted) {
    Camera* camera = makeCamera("Camera", {1, 2, -10});
    ShakeCamera(*camera, 0.4f, 0.3f, 15);
    bool moved = false;
    // Thirty frames are half a second, by which time the shake must be over.
    for (int i = 0; i < 30; ++i) {
        harness.Step();
        Vec3 p = camera->gameObject()->transform.localPosition;
        EXPECT_EQ(p.z, -10);
        EXPECT_LE(std::abs(p.x - 1), 0.3f + 1e-4f);
        EXPECT_LE(std::abs(p.y - 2), 0.3f + 1e-4f);
        // Without this flag a shake that did nothing would pass all the range checks.
        moved = moved || p.x != 1 || p.y != 2;
    }
    EXPECT_TRUE(moved);
    // The comparison is exact: the shake has to restore the starting position, not merely come
    // near it.
    EXPECT_EQ(camera->gameObject()->transform.localPosition, Vec3(1, 2, -10));
    EXPECT_FALSE(engine.Tweens().IsTweening(camera->gameObject()));
}

}  // namespace
}  // namespace engine
