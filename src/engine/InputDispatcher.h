#pragma once
// The UI's input: pointer, text and key events are queued from outside and delivered at the start of the
// next frame, where it hit-tests the topmost UI graphic, turns presses, moves and releases into down, up,
// click and drag events for the handler interfaces, and keeps the keyboard focus. It reads no devices;
// the platform layer queues the events.

#include <map>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/InputEvents.h"

namespace engine {

class Canvas;
class Component;
class Engine;
class GameObject;
class Graphic;

// Canvas positions are in canvas units; screen positions are window pixels (lower-left origin), mapped
// onto each canvas with its letterboxing.
enum class PointerSpace { Canvas, Screen };

class InputDispatcher {
public:
    explicit InputDispatcher(Engine& engine);
    ~InputDispatcher();
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    void QueuePointerDown(Vec2 position, int pointerId = 0, PointerSpace space = PointerSpace::Canvas);
    void QueuePointerMove(Vec2 position, int pointerId = 0, PointerSpace space = PointerSpace::Canvas);
    void QueuePointerUp(Vec2 position, int pointerId = 0, PointerSpace space = PointerSpace::Canvas);
    // Typed text for the focused element.
    void QueueText(std::string utf8);
    void QueueKey(Key key);

    // Delivers everything queued before this call, in order; events queued meanwhile wait for the next.
    void ProcessQueued();

    // Movement in canvas units past which a press becomes a drag; a drag never ends in a click.
    float dragThreshold = 10;
    // A threshold in window pixels instead, for thresholds that follow the screen's density: a press
    // given in screen pixels is measured in pixels, one given in canvas units counts a canvas unit as a
    // pixel. Below 0 (the default) dragThreshold holds.
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold = pixels; }
    int PixelDragThreshold() const { return pixelDragThreshold; }
    // The window size in pixels, for screen positions.
    Vec2 screenSize{1920, 1080};

    // The graphic a pointer at that position would land on, or nullptr: among the canvases by draw
    // order, the last drawn graphic that accepts the hit.
    Graphic* HitTest(Vec2 position, PointerSpace space = PointerSpace::Canvas) const;
    bool LastPointerDownHitUI() const { return lastDownHitUI; }
    bool IsPointerDown(int pointerId = 0) const;
    bool IsDragging(int pointerId = 0) const;

    // The component holding the keyboard focus; it implements IFocusHandler.
    Component* Focused() const { return focused.Get(); }
    // Moves the focus, blurring the previous holder first; nullptr clears it. A component that
    // cannot take the focus leaves it where it is.
    void SetFocus(Component* component);
    void ClearFocus() { SetFocus(nullptr); }

    // Raised for every press and every click (a release without a drag), after the UI handlers; the
    // event tells whether the press landed on UI.
    Event<const PointerEvent&> onPointerDownAnywhere;
    Event<const PointerEvent&> onClickAnywhere;

private:
    enum class Kind { Down, Move, Up, Text, Key };
    struct Queued {
        Kind kind;
        Vec2 position;
        int pointerId = 0;
        PointerSpace space = PointerSpace::Canvas;
        std::string text;
        Key key = Key::Enter;
    };
    struct Hit {
        Graphic* graphic = nullptr;
        Canvas* canvas = nullptr;
        Vec2 point;
    };
    // One pressed pointer, from down to up.
    struct Gesture {
        PointerSpace space = PointerSpace::Canvas;
        Handle<Canvas> canvas;  // positions are in its units
        Vec2 pressPosition;
        Vec2 lastPosition;  // at the last drag event; the press until a drag begins
        bool dragging = false;
        bool hitUI = false;
        Handle<GameObject> pressTarget;
        Handle<GameObject> clickObject;
        Handle<GameObject> dragObject;
    };

    Hit hitTest(Vec2 position, PointerSpace space) const;
    Vec2 toCanvas(Vec2 position, PointerSpace space, const Canvas* canvas) const;
    // The drag threshold of a gesture in its canvas's units.
    float thresholdFor(const Gesture& g) const;
    PointerEvent makeEvent(const Gesture& g, int pointerId, Vec2 position, GameObject* target) const;

    void pointerDown(const Queued& e);
    void pointerMove(const Queued& e);
    void pointerUp(const Queued& e);
    void moveGesture(Gesture& g, int pointerId, Vec2 position);
    void endDrag(Gesture& g, int pointerId, Vec2 position);
    void focusFrom(GameObject* target);
    void deliverText(const Queued& e);

    Engine& engine;
    std::vector<Queued> queue;
    std::map<int, Gesture> gestures;
    Handle<Component> focused;
    bool lastDownHitUI = false;
    bool processing = false;
    int pixelDragThreshold = -1;
};

}  // namespace engine
