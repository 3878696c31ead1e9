#include "engine/InputDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

// Overlapping images: Back covers the canvas; A, with AChild inside it, and then B on top.
//   A: 100..300, AChild: 100..250, B: 200..400 (both axes).
struct Layered {
    // Rectangles are relative to the parent, so AChild at {0, 0} starts at A's corner (100, 100).
    // The members are initialized in declaration order: a must exist before aChild uses it as a
    // parent, and b comes last so that it is drawn over the others.
    explicit Layered(Engine& eng, GameObject* canvas)
        : back(CreateImage(eng, "Back", canvas, {0, 0, 1920, 1080})),
          a(CreateImage(eng, "A", canvas, {100, 100, 200, 200})),
          aChild(CreateImage(eng, "AChild", a->gameObject(), {0, 0, 150, 150})),
          b(CreateImage(eng, "B", canvas, {200, 200, 200, 200})) {}
    Image* back;
    Image* a;
    Image* aChild;
    Image* b;
};

class UIHitTest : public UITestScene {
protected:
    // Turns a miss, which is a null graphic, into "none" so that hits and misses compare as plain
    // strings.
    std::string HitName(Vec2 p, PointerSpace space = PointerSpace::Canvas) {
        Graphic* g = input.HitTest(p, space);
        return g ? g->gameObject()->Name() : "none";
    }
};

TEST_F(UIHitTest, TheLastDrawnElementUnderThePointerWins) {
    Layered s(eng, canvas);
    // This point is inside all four rectangles.
    EXPECT_EQ(HitName({220, 220}), "B");  // a later sibling covers the earlier sibling's children
    EXPECT_EQ(HitName({120, 120}), "AChild");
    // x = 280 is past AChild's right edge at 250, and y = 150 is below B's lower edge at 200,
    // which leaves A.
    EXPECT_EQ(HitName({280, 150}), "A");
    EXPECT_EQ(HitName({1000, 1000}), "Back");
    EXPECT_EQ(HitName({-5, 10}), "none");
}

TEST_F(UIHitTest, ElementsThatDoNotTakeThePointerLetItThroughToTheOneBelow) {
    struct Case {
        const char* name;
        std::function<void(Engine&, Layered&)> change;
        Vec2 point;
        const char* expected;
    };
    auto circle = [](Vec2 centre, float radius) {
        return [=](Vec2 p) { return (p - centre).Length() <= radius; };
    };
    const Case cases[] = {
        {"not a raycast target",
         [](Engine&, Layered& s) { s.b->raycastTarget = false; },
         {220, 220},
         "AChild"},
        {"inactive object",
         [](Engine&, Layered& s) { s.b->gameObject()->SetActive(false); },
         {220, 220},
         "AChild"},
        {"inactive parent",
         [](Engine&, Layered& s) { s.a->gameObject()->SetActive(false); },
         {120, 120},
         "Back"},
        {"disabled graphic", [](Engine&, Layered& s) { s.b->SetEnabled(false); }, {220, 220}, "AChild"},
        {"queued for destruction",
         [](Engine& e, Layered& s) { e.Destroy(s.a->gameObject()); },
         {120, 120},
         "Back"},
        {"group that does not block",
         [](Engine&, Layered& s) { s.a->gameObject()->AddComponent<FadeGroup>()->blocksInput = false; },
         {120, 120},
         "Back"},
        // A group that is merely not interactable still catches the pointer.
        {"non-interactable group",
         [](Engine&, Layered& s) { s.b->gameObject()->AddComponent<FadeGroup>()->interactable = false; },
         {220, 220},
         "B"},
        {"invisible group still blocks",
         [](Engine&, Layered& s) { s.b->gameObject()->AddComponent<FadeGroup>()->alpha = 0; },
         {220, 220},
         "B"},
        {"circle filter, outside the circle",
         [&](Engine&, Layered& s) {
             s.b->hitFilter = circle({300, 300}, 100);
         },
         {220, 220},
         "AChild"},
        {"circle filter, inside the circle",
         [&](Engine&, Layered& s) {
             s.b->hitFilter = circle({300, 300}, 100);
         },
         {300, 300},
         "B"},
        // A child of A that pokes out beyond it (250..450), over Back only at (420, 420).
        {"child outside its unmasked parent",
         [](Engine& e, Layered& s) {
             CreateImage(e, "Poking", s.a->gameObject(), {150, 150, 200, 200});
         },
         {420, 420},
         "Poking"},
        {"child clipped away by its parent's mask",
         [](Engine& e, Layered& s) {
             CreateImage(e, "Poking", s.a->gameObject(), {150, 150, 200, 200});
             s.a->gameObject()->AddComponent<RectMask>();
         },
         {420, 420},
         "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        GameObject* root = CreateCanvas(h.engine(), "Canvas");
        Layered s(h.engine(), root);
        c.change(h.engine(), s);
        Graphic* hit = h.engine().Input().HitTest(c.point);
        EXPECT_EQ(hit ? hit->gameObject()->Name() : "none", c.expected);
    }
}

TEST_F(UIHitTest, CanvasesAreTriedBySortOrderThenSceneOrder) {
    CreateImage(eng, "Base", canvas, {0, 0, 1920, 1080});
    GameObject* high = CreateCanvas(eng, "High", 2);
    CreateImage(eng, "HighImage", high, {0, 0, 500, 500});
    GameObject* later = CreateCanvas(eng, "Later");
    CreateImage(eng, "LaterImage", later, {0, 0, 1000, 1000});
    // Canvases nested under the base canvas take their own places in the order, above or below it.
    GameObject* nested = CreateUIObject(eng, "Nested", canvas);
    // A nested canvas is ranked by its own sort order and not by its parent's: 3 puts this one
    // above High, which has 2.
    nested->AddComponent<Canvas>()->sortOrder = 3;
    CreateImage(eng, "NestedImage", nested, {0, 0, 100, 100});
    GameObject* under = CreateUIObject(eng, "Under", canvas);
    under->AddComponent<Canvas>()->sortOrder = -1;
    CreateImage(eng, "UnderImage", under, {1400, 0, 100, 100});

    EXPECT_EQ(HitName({50, 50}), "NestedImage");
    // Under covers this point as well, but its order of -1 puts it below the images of its parent
    // canvas.
    EXPECT_EQ(HitName({1450, 50}), "Base");
    EXPECT_EQ(HitName({400, 400}), "HighImage");
    // Base covers this point too. Later has the same sort order as the fixture's canvas and wins
    // by coming after it in the scene.
    EXPECT_EQ(HitName({800, 800}), "LaterImage");
    EXPECT_EQ(HitName({1500, 900}), "Base");

    high->GetComponent<Canvas>()->SetEnabled(false);
    // Disabling High removes its image from hit testing, which uncovers the canvas below.
    EXPECT_EQ(HitName({400, 400}), "LaterImage");
}

TEST_F(UIHitTest, ScreenPositionsAreMappedOntoTheCanvas) {
    CreateImage(eng, "Corner", canvas, {0, 0, 100, 100});
    input.screenSize = {2400, 1080};  // 240-pixel bars left and right
    // The bar is subtracted first: screen x 250 becomes canvas x 10, inside Corner, while 230
    // becomes -10, off the canvas. Read directly as a canvas position, 250 is past Corner's width
    // of 100.
    EXPECT_EQ(HitName({250, 10}, PointerSpace::Screen), "Corner");
    EXPECT_EQ(HitName({230, 10}, PointerSpace::Screen), "none");
    EXPECT_EQ(HitName({250, 10}, PointerSpace::Canvas), "none");
}

// Records every pointer event it receives, with the positions that matter.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // log and events grow together, so events[i] holds the details of log[i] until a test clears
    // one of them.
    std::vector<std::string> log;
    std::vector<PointerEvent> events;
    void OnPointerDown(const PointerEvent& e) override { note("down", e); }
    void OnPointerUp(const PointerEvent& e) override { note("up", e); }
    void OnPointerClick(const PointerEvent& e) override { note("click", e); }
    void OnBeginDrag(const PointerEvent& e) override { note("begin", e); }
    void OnDrag(const PointerEvent& e) override { note("drag", e); }
    void OnEndDrag(const PointerEvent& e) override { note("end", e); }

private:
    // The event is stored by value, so the tests can inspect it after the dispatch that delivered
    // it is over.
    void note(const char* what, const PointerEvent& e) {
        log.push_back(what);
        events.push_back(e);
    }
};

class UIInputDispatcherTest : public UITestScene {
protected:
    // The recorder sits on a panel; the pointer lands on an image inside it.
    GameObject* panel = CreateUIObjectAt(eng, "Panel", canvas, {100, 100, 400, 400});
    Recorder* recorder = panel->AddComponent<Recorder>();
    Image* inner = CreateImage(eng, "Inner", panel, {0, 0, 400, 400});

    using Log = std::vector<std::string>;
};

TEST_F(UIInputDispatcherTest, EventsGoToTheNearestHandlerAboveTheHitElement) {
    // The log is read straight after Click with no step in between, so the helper has to run the
    // frame itself.
    Click({200, 200});
    EXPECT_EQ(recorder->log, (Log{"down", "up", "click"}));
    // target names the element that was hit, not the object whose handler received the event.
    EXPECT_EQ(recorder->events[0].target, inner->gameObject());
    EXPECT_EQ(recorder->events[2].position, Vec2(200, 200));

    // A handler nearer the hit element takes the events instead.
    auto* near = inner->gameObject()->AddComponent<Recorder>();
    recorder->log.clear();
    Click({200, 200});
    EXPECT_EQ(near->log, (Log{"down", "up", "click"}));
    EXPECT_TRUE(recorder->log.empty());

    // A disabled handler is passed over.
    near->SetEnabled(false);
    // near keeps its component and its old log; only its enabled state sends the search on to the
    // panel.
    Click({200, 200});
    EXPECT_EQ(recorder->log, (Log{"down", "up", "click"}));
}

TEST_F(UIInputDispatcherTest, MovingPastTheThresholdBeginsADragAndNoClickFollows) {
    struct Case {
        const char* name;
        float threshold;
        float distance;
        Log expected;
    };
    // The distance has to exceed the threshold: 10 against 10 is still a click, 10.5 is a drag.
    // Once a drag has begun, the release gives "up" and then "end", with no click.
    const Case cases[] = {
        {"within the default threshold", 10, 10, {"down", "up", "click"}},
        {"just past it", 10, 10.5f, {"down", "begin", "drag", "up", "end"}},
        {"a larger threshold", 40, 30, {"down", "up", "click"}},
        {"a zero threshold", 0, 0.5f, {"down", "begin", "drag", "up", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->log.clear();
        input.dragThreshold = c.threshold;
        // All three inputs are handled in one frame, in the order they were queued.
        input.QueuePointerDown({200, 200});
        input.QueuePointerMove({200 + c.distance, 200});
        input.QueuePointerUp({200 + c.distance, 200});
        harness.Step();
        EXPECT_EQ(recorder->log, c.expected);
    }
}

// The events are indexed as 0 down, 1 begin, 2 to 4 drag, 5 up and 6 end. The move to 205 is only
// 5 from the press and is held back, but its distance is not lost: the first drag reports 220 -
// 200 = 20. Later deltas count from the previous position, so the last one is 900 - 230 = 670 and
// 900 - 210 = 690.
TEST_F(UIInputDispatcherTest, DragEventsCarryPressPositionDeltasAndTheDraggingFlag) {
    input.QueuePointerDown({200, 200});
    input.QueuePointerMove({205, 200});  // under the threshold: nothing yet
    input.QueuePointerMove({220, 200});
    input.QueuePointerMove({220, 200});  // no movement: no drag event
    input.QueuePointerMove({230, 210});
    // Stepping here leaves the button held, which shows that a gesture carries over from one frame
    // to the next.
    harness.Step();
    EXPECT_TRUE(input.IsDragging());
    // The drag moves off the panel: it stays with the object that took it.
    input.QueuePointerUp({900, 900});
    harness.Step();
    EXPECT_FALSE(input.IsPointerDown());

    // The release point differs from the last one, so the drag moves there before it ends.
    EXPECT_EQ(recorder->log, (Log{"down", "begin", "drag", "drag", "drag", "up", "end"}));
    const auto& ev = recorder->events;
    EXPECT_FALSE(ev[0].dragging);
    EXPECT_TRUE(ev[1].dragging);
    EXPECT_EQ(ev[2].delta, Vec2(20, 0));  // the first drag counts from the press
    EXPECT_EQ(ev[3].delta, Vec2(10, 10));
    EXPECT_EQ(ev[4].delta, Vec2(670, 690));
    for (const auto& e : ev)
        EXPECT_EQ(e.pressPosition, Vec2(200, 200));
    EXPECT_EQ(ev[6].position, Vec2(900, 900));
    // The panel still received this event, so the receiver is the handler that took the press and
    // not whatever lies under the release.
    EXPECT_EQ(ev[5].target, nullptr);  // nothing under the release point
}

TEST_F(UIInputDispatcherTest, AClickNeedsDownAndUpOnTheSameHandler) {
    GameObject* other = CreateUIObjectAt(eng, "Other", canvas, {600, 100, 100, 100});
    auto* otherRecorder = other->AddComponent<Recorder>();
    other->AddComponent<Image>();
    input.dragThreshold = 1000;  // so that the long move is not a drag

    // The move is about 453 long, well under the raised threshold. The release goes to the handler
    // that was pressed, and since the pointer is now over another handler, neither of them gets a
    // click.
    input.QueuePointerDown({200, 200});
    input.QueuePointerMove({650, 150});
    input.QueuePointerUp({650, 150});
    harness.Step();
    EXPECT_EQ(recorder->log, (Log{"down", "up"}));
    EXPECT_TRUE(otherRecorder->log.empty());

    // Press on one pointer, release on another: each pointer is its own gesture.
    recorder->log.clear();
    // The two gestures overlap: pointer 2 is pressed before pointer 1 is released. If they shared
    // one state, the second press would end the first gesture and its click would be lost.
    input.QueuePointerDown({200, 200}, 1);
    input.QueuePointerDown({650, 150}, 2);
    input.QueuePointerUp({200, 200}, 1);
    input.QueuePointerUp({650, 150}, 2);
    harness.Step();
    EXPECT_EQ(recorder->log, (Log{"down", "up", "click"}));
    EXPECT_EQ(otherRecorder->log, (Log{"down", "up", "click"}));
}

TEST_F(UIInputDispatcherTest, AnywhereEventsReportWhetherUIWasHit) {
    std::vector<std::pair<std::string, bool>> seen;
    // These listeners run for presses on empty canvas too; hitUI tells the two cases apart.
    input.onPointerDownAnywhere.Add([&](const PointerEvent& e) { seen.push_back({"down", e.hitUI}); });
    input.onClickAnywhere.Add([&](const PointerEvent& e) { seen.push_back({"click", e.hitUI}); });

    Click({200, 200});
    EXPECT_TRUE(input.LastPointerDownHitUI());
    Click({1500, 900});
    EXPECT_FALSE(input.LastPointerDownHitUI());
    // The 300-unit move turns this press into a drag, so it adds a "down" to the list but no
    // "click".
    Drag({1500, 900}, {1200, 900});

    using Seen = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(seen,
              (Seen{{"down", true}, {"click", true}, {"down", false}, {"click", false}, {"down", false}}));
}

TEST_F(UIInputDispatcherTest, AReleaseThatNeverCameEndsTheOldGestureOnTheNextPress) {
    // The move of 100 starts a drag and then a second press arrives with no release before it. The
    // old drag gets "end" without "up", and the new press starts afresh, which is why its release
    // still counts as a click.
    input.QueuePointerDown({200, 200});
    input.QueuePointerMove({300, 200});
    input.QueuePointerDown({200, 200});
    input.QueuePointerUp({200, 200});
    harness.Step();
    EXPECT_EQ(recorder->log, (Log{"down", "begin", "drag", "end", "down", "up", "click"}));
}

// Queues a press and release at a point from its Update, once, and notes whether a click had already
// arrived when its Update ran.
class LateClicker : public Component {
public:
    Vec2 at;
    bool queued = false;
    // Points at a counter owned by the test. It has to be set before the first frame, because
    // Update reads through it without a null check.
    const int* clicks = nullptr;
    std::vector<int> clicksSeenInUpdate;

protected:
    // The count is noted before the early return, so frames after the queuing one are recorded as
    // well. The flag keeps the click from being queued again on later frames.
    void Update() override {
        clicksSeenInUpdate.push_back(*clicks);
        if (queued)
            return;
        queued = true;
        engine().Input().QueuePointerDown(at);
        engine().Input().QueuePointerUp(at);
    }
};

TEST_F(UIInputDispatcherTest, InputQueuedDuringAFrameArrivesAtTheStartOfTheNext) {
    // The button covers 800..900 by 100..200, clear of the fixture's panel, and (850, 150) is its
    // centre.
    Button* button = CreateButton(eng, "Button", canvas, {800, 100, 100, 100});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    auto* clicker = eng.CreateObject("Clicker")->AddComponent<LateClicker>();
    clicker->at = {850, 150};
    clicker->clicks = &clicks;

    harness.Step();  // Update queues the click
    EXPECT_EQ(clicks, 0);
    harness.Step();
    EXPECT_EQ(clicks, 1);
    // The click was delivered before Update ran in the frame after it was queued.
    EXPECT_EQ(clicker->clicksSeenInUpdate, (std::vector<int>{0, 1}));

    // A click queued from a click handler waits for the next frame too.
    button->onClick.Add([&] {
        // This listener runs after the one that counts, so clicks is already 2 during the second
        // click. The condition also stops the third click from queuing a fourth.
        if (clicks == 2) {
            input.QueuePointerDown({850, 150});
            input.QueuePointerUp({850, 150});
        }
    });
    Click({850, 150});
    // Still 2: input queued by the handler was not delivered within the same frame.
    EXPECT_EQ(clicks, 2);
    harness.Step();
    EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace engine::testing
