/*
 * Feeds pointer events to buttons on a canvas and counts the clicks that come out. The scene from
 * the base class supplies the canvas, input queue and harness; queued events take effect when the
 * harness steps. A second button fills the canvas behind the tested one, so each test can tell a
 * click that was swallowed from one that fell through. The cases cover drags, buttons that cannot
 * be pressed, and buttons destroyed during or before a click.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UIButtonTest : public UITestScene {
protected:
    // A button over a full-canvas back button, each counting its clicks.
    Button* back = CreateButton(eng, "Back", canvas, {0, 0, 1920, 1080});
    // Created after the full-canvas button, so it lies on top and is the first to be hit within
    // its area.
    Button* button = CreateButton(eng, "Button", canvas, {100, 100, 200, 100});
    int clicks = 0;
    int backClicks = 0;

    void SetUp() override {
        button->onClick.Add([this] { ++clicks; });
        back->onClick.Add([this] { ++backClicks; });
    }
};

TEST_F(UIButtonTest, AClickFiresOnClickOnce) {
    Click({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backClicks, 0);

    // Press and release in different frames.
    input.QueuePointerDown({150, 150});
    harness.Step();
    EXPECT_EQ(clicks, 1);
    // The release is 10 pixels from the press: still on the button and too short a move to count
    // as a drag.
    input.QueuePointerUp({160, 150});
    harness.Step();
    EXPECT_EQ(clicks, 2);

    // The graphic may be a child of the button.
    GameObject* bare = CreateUIObjectAt(eng, "Bare", canvas, {500, 100, 100, 100});
    auto* bareButton = bare->AddComponent<Button>();
    // The label covers x 510 to 560 and y 110 to 160 on the canvas, so the first click below hits
    // it and the second misses.
    CreateImage(eng, "Label", bare, {10, 10, 50, 50});
    int bareClicks = 0;
    bareButton->onClick.Add([&] { ++bareClicks; });
    Click({520, 120});
    Click({590, 190});  // inside the button but outside its graphic: the back button gets it
    EXPECT_EQ(bareClicks, 1);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(UIButtonTest, ADragThatComesBackOverTheButtonIsStillNoClick) {
    input.QueuePointerDown({150, 150});
    harness.Step();
    // The pointer goes 30 pixels away and returns to the starting point. Once a drag has begun,
    // coming back does not turn the press into a click again.
    for (Vec2 p : {Vec2{165, 150}, Vec2{180, 150}, Vec2{150, 150}}) {
        input.QueuePointerMove(p);
        harness.Step();
    }
    input.QueuePointerUp({150, 150});
    harness.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(backClicks, 0);
}

TEST_F(UIButtonTest, AButtonThatCannotBePressedStillCoversWhatIsBelowIt) {
    struct Case {
        const char* name;
        std::function<void(Button*)> change;
        int expectedBackClicks;
    };
    const Case cases[] = {
        {"not interactable", [](Button* b) { b->interactable = false; }, 0},
        {"disabled", [](Button* b) { b->SetEnabled(false); }, 0},
        {"non-interactable group",
         [](Button* b) { b->gameObject()->AddComponent<FadeGroup>()->interactable = false; }, 0},
        // These two take the button out of the pointer's way altogether.
        {"group not blocking",
         [](Button* b) { b->gameObject()->AddComponent<FadeGroup>()->blocksInput = false; }, 1},
        {"inactive", [](Button* b) { b->gameObject()->SetActive(false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate engine for each case keeps one case's changes and buttons away from the next.
        Harness h;
        GameObject* root = CreateCanvas(h.engine(), "Canvas");
        int front = 0, below = 0;
        CreateButton(h.engine(), "Back", root, {0, 0, 1920, 1080})->onClick.Add([&] { ++below; });
        Button* b = CreateButton(h.engine(), "Button", root, {100, 100, 200, 100});
        b->onClick.Add([&] { ++front; });
        c.change(b);
        // Press and release are queued together, so a single step has to handle the whole click.
        h.engine().Input().QueuePointerDown({150, 150});
        h.engine().Input().QueuePointerUp({150, 150});
        h.Step();
        EXPECT_EQ(front, 0);
        // A count of 0 means the covering button absorbed the press without firing; 1 means the
        // press went through to the button behind.
        EXPECT_EQ(below, c.expectedBackClicks);
    }
}

TEST_F(UIButtonTest, DestroyingTheButtonInItsOwnClickIsSafe) {
    Handle<Button> handle = button;
    // Added after the counting handler, so the click is counted and the button then destroyed
    // while its own event is still being delivered.
    button->onClick.Add([this] { eng.Destroy(button->gameObject()); });
    // Two clicks in one frame: the second finds the button already on its way out.
    for (int i = 0; i < 2; ++i) {
        input.QueuePointerDown({150, 150});
        input.QueuePointerUp({150, 150});
    }
    harness.Step();
    EXPECT_EQ(clicks, 1);
    // The second click skips the button queued for destruction and lands on the one behind, within
    // the same step.
    EXPECT_EQ(backClicks, 1);
    // The handle turns empty once the button is gone, whereas the raw pointer would not show it.
    EXPECT_FALSE(handle);

    Click({150, 150});
    EXPECT_EQ(backClicks, 2);
}

TEST_F(UIButtonTest, AButtonDestroyedWhilePressedGetsNoClick) {
    input.QueuePointerDown({150, 150});
    harness.Step();
    eng.Destroy(button->gameObject());
    // This step completes the destruction, so the release arrives when the pressed button no
    // longer exists.
    harness.Step();
    input.QueuePointerUp({150, 150});
    harness.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(backClicks, 0);  // the press was not on the back button
}

}  // namespace
}  // namespace engine::testing
