/*
 * Turns queued pointer, text and key input into calls on UI components. ProcessQueued works
 * through a batch in order: a press hit-tests the canvases and opens an entry in `gestures`, moves
 * update that entry, and a release closes it with either a drag end or a possible click. Text and
 * keys skip hit-testing and go to `focused`, which presses and SetFocus change. Handlers run in
 * the middle of this work and may disable or destroy objects, so gestures and receivers are kept
 * as handles and read again before use.
 */
#include "engine/InputDispatcher.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Asked twice for a receiver: when nearestWith picks the object, and again in deliver just before
// the call, since an earlier handler may have changed the answer.
bool takesEvents(const Component& c) {
    return c.IsActiveAndEnabled() && !c.gameObject()->IsDestroyQueued();
}

// The nearest object, from `from` up, with a live component implementing I.
template <class I>
GameObject* nearestWith(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent()) {
        // An object on its way out takes its subtree's input with it.
        if (o->IsDestroyQueued())
            return nullptr;
        for (auto& c : o->Components())
            if (takesEvents(*c) && dynamic_cast<I*>(c.get()))
                return o;
    }
    return nullptr;
}

// Calls `fn` on every live component of `object` implementing I. A handler may destroy or disable the
// others, so they are held by handle and checked before each call.
template <class I, class Fn>
void deliver(GameObject* object, Fn fn) {
    if (!object)
        return;
    // Collecting first also keeps the loop over Components() free of handler calls, so a handler
    // that adds a component cannot invalidate the iteration.
    std::vector<Handle<Component>> receivers;
    for (auto& c : object->Components())
        if (dynamic_cast<I*>(c.get()))
            receivers.push_back(c->GetHandle());
    for (auto& h : receivers) {
        Component* c = h.Get();
        if (c && takesEvents(*c))
            fn(*dynamic_cast<I*>(c));
    }
}

// The topmost graphic in the subtree of `object` that belongs to `owner` and accepts the point: later
// children are drawn over earlier ones and over their parent, so they are tried first.
Graphic* topmostIn(GameObject& object, const Canvas& owner, Vec2 point) {
    // An inactive or dying object hides its whole subtree from the pointer, not just its own
    // graphics.
    if (!object.ActiveInHierarchy() || object.IsDestroyQueued())
        return nullptr;
    // A nested canvas is hit-tested in its own turn.
    if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas != &owner)
        return nullptr;
    // Testing before decrementing keeps the unsigned index from wrapping: three children are
    // visited as 2, 1, 0, and none at all when the count is 0.
    for (std::size_t i = object.ChildCount(); i-- > 0;) {
        if (GameObject* child = object.Child(i))
            if (Graphic* hit = topmostIn(*child, owner, point))
                return hit;
    }
    // Reached only when no child took the point. Among several graphics on one object the last
    // component is tried first.
    auto graphics = object.GetComponents<Graphic>();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
        if ((*it)->AcceptsHit(point))
            return *it;
    return nullptr;
}

}  // namespace

InputDispatcher::InputDispatcher(Engine& engine) : engine(engine) {}

InputDispatcher::~InputDispatcher() = default;

void InputDispatcher::QueuePointerDown(Vec2 position, int pointerId, PointerSpace space) {
    // The trailing empty text and Key::Enter only fill the fields; deliverText reads `text` for
    // Text entries and `key` for Key entries.
    queue.push_back({Kind::Down, position, pointerId, space, {}, Key::Enter});
}

void InputDispatcher::QueuePointerMove(Vec2 position, int pointerId, PointerSpace space) {
    queue.push_back({Kind::Move, position, pointerId, space, {}, Key::Enter});
}

void InputDispatcher::QueuePointerUp(Vec2 position, int pointerId, PointerSpace space) {
    queue.push_back({Kind::Up, position, pointerId, space, {}, Key::Enter});
}

void InputDispatcher::QueueText(std::string utf8) {
    queue.push_back({Kind::Text, {}, 0, PointerSpace::Canvas, std::move(utf8), Key::Enter});
}

void InputDispatcher::QueueKey(Key key) {
    queue.push_back({Kind::Key, {}, 0, PointerSpace::Canvas, {}, key});
}

void InputDispatcher::ProcessQueued() {
    // A handler that calls this again returns here, so its events wait and the running batch keeps
    // its order.
    if (processing)
        return;
    processing = true;
    std::vector<Queued> batch;
    // After the swap, handlers append to an empty `queue` while the loop reads `batch`, which
    // therefore cannot be reallocated under it.
    batch.swap(queue);
    for (const Queued& e : batch) {
        switch (e.kind) {
            case Kind::Down:
                pointerDown(e);
                break;
            case Kind::Move:
                pointerMove(e);
                break;
            case Kind::Up:
                pointerUp(e);
                break;
            case Kind::Text:
            case Kind::Key:
                deliverText(e);
                break;
        }
    }
    processing = false;
}

Graphic* InputDispatcher::HitTest(Vec2 position, PointerSpace space) const {
    return hitTest(position, space).graphic;
}

bool InputDispatcher::IsPointerDown(int pointerId) const {
    // An entry exists exactly from a press to its release, so presence alone answers the question.
    return gestures.contains(pointerId);
}

bool InputDispatcher::IsDragging(int pointerId) const {
    auto it = gestures.find(pointerId);
    return it != gestures.end() && it->second.dragging;
}

InputDispatcher::Hit InputDispatcher::hitTest(Vec2 position, PointerSpace space) const {
    auto canvases = Canvas::InDrawOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        // The point is converted anew for each canvas because their reference resolutions may
        // differ; the hit carries the converted point along with its canvas.
        Vec2 point = toCanvas(position, space, canvas);
        if (Graphic* g = topmostIn(*canvas->gameObject(), *canvas, point))
            return {g, canvas, point};
    }
    return {};
}

Vec2 InputDispatcher::toCanvas(Vec2 position, PointerSpace space, const Canvas* canvas) const {
    if (space == PointerSpace::Canvas)
        return position;
    // Without a canvas, as after a press that hit nothing or once the pressed canvas is gone, the
    // default resolution still gives usable coordinates.
    Vec2 reference = canvas ? canvas->referenceResolution : Canvas::DefaultReferenceResolution;
    return Canvas::MapScreenToCanvas(position, screenSize, reference);
}

PointerEvent InputDispatcher::makeEvent(const Gesture& g, int pointerId, Vec2 position,
                                        GameObject* target) const {
    PointerEvent e;
    e.position = position;
    e.pressPosition = g.pressPosition;
    // The delta is measured from the gesture's last position, so events must be built before
    // lastPosition is advanced.
    e.delta = position - g.lastPosition;
    e.pointerId = pointerId;
    e.dragging = g.dragging;
    e.hitUI = g.hitUI;
    e.target = target;
    return e;
}

void InputDispatcher::pointerDown(const Queued& e) {
    // A press without a release before it (a lost release) ends the old gesture without a click.
    if (auto it = gestures.find(e.pointerId); it != gestures.end()) {
        // Taken out of the map before OnEndDrag runs, so the handler already sees this pointer as
        // released. A gesture that was not dragging is dropped silently.
        Gesture old = std::move(it->second);
        gestures.erase(it);
        if (old.dragging)
            endDrag(old, e.pointerId, old.lastPosition);
    }

    Hit hit = hitTest(e.position, e.space);
    GameObject* target = hit.graphic ? hit.graphic->gameObject() : nullptr;
    Gesture g;
    g.space = e.space;
    g.canvas = hit.canvas;
    g.pressPosition = g.lastPosition = target ? hit.point : toCanvas(e.position, e.space, nullptr);
    g.hitUI = target != nullptr;
    g.pressTarget = target;
    // Click and drag receivers are fixed at the press and may be different ancestors: a press on a
    // button inside a draggable list can click the button or drag the list.
    g.clickObject = nearestWith<IPointerClickHandler>(target);
    g.dragObject = nearestWith<IDragHandler>(target);
    lastDownHitUI = g.hitUI;
    PointerEvent event = makeEvent(g, e.pointerId, g.pressPosition, target);
    // Stored before any handler runs, so IsPointerDown is already true inside OnBlur, OnFocus and
    // OnPointerDown.
    gestures[e.pointerId] = std::move(g);

    // Focus moves ahead of OnPointerDown. A press on nothing focusable clears it.
    focusFrom(target);
    deliver<IPointerDownHandler>(nearestWith<IPointerDownHandler>(target),
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
    onPointerDownAnywhere.Invoke(event);
}

void InputDispatcher::pointerMove(const Queued& e) {
    auto it = gestures.find(e.pointerId);
    // Hovering does nothing.
    if (it == gestures.end())
        return;
    // This reference survives the handlers: only presses and releases change the map, and a nested
    // ProcessQueued returns at once.
    Gesture& g = it->second;
    moveGesture(g, e.pointerId, toCanvas(e.position, g.space, g.canvas.Get()));
}

float InputDispatcher::thresholdFor(const Gesture& g) const {
    if (pixelDragThreshold < 0)
        return dragThreshold;
    const Canvas* canvas = g.canvas.Get();
    // Converts pixels to canvas units: a threshold of 20 pixels at a scale factor of 2 becomes 10
    // units. A scale of 0 or less yields a threshold of 0 rather than a division by it.
    const float pixelsPerUnit =
        g.space == PointerSpace::Screen && canvas ? canvas->ScaleFactor(screenSize) : 1.0f;
    return pixelsPerUnit > 0 ? static_cast<float>(pixelDragThreshold) / pixelsPerUnit : 0.0f;
}

void InputDispatcher::moveGesture(Gesture& g, int pointerId, Vec2 position) {
    GameObject* dragObject = g.dragObject.Get();
    if (!g.dragging) {
        float threshold = thresholdFor(g);
        // One component that opts out of the threshold removes it for the whole gesture.
        deliver<IDragHandler>(dragObject, [&](IDragHandler& h) {
            if (!h.UsesDragThreshold())
                threshold = 0;
        });
        // The limit itself still counts as a press: with a threshold of 10, moving exactly 10 does
        // not drag. With 0, any real movement does.
        if ((position - g.pressPosition).Length() <= threshold)
            return;
        // Set even when there is no drag receiver, so a press that wandered off cannot click
        // later. It precedes makeEvent so that the begin event reports dragging.
        g.dragging = true;
        PointerEvent begin = makeEvent(g, pointerId, position, g.pressTarget.Get());
        deliver<IBeginDragHandler>(dragObject, [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
    } else if (position == g.lastPosition) {
        return;
    }
    // The first OnDrag repeats the distance already given to OnBeginDrag: press at x 100, move to
    // 115, and both carry a delta of 15. The receiver is looked up again because OnBeginDrag may
    // have ended it.
    PointerEvent drag = makeEvent(g, pointerId, position, g.pressTarget.Get());
    g.lastPosition = position;
    deliver<IDragHandler>(g.dragObject.Get(), [&](IDragHandler& h) { h.OnDrag(drag); });
}

void InputDispatcher::endDrag(Gesture& g, int pointerId, Vec2 position) {
    // Both callers pass the gesture's last position, so this event adds no movement of its own.
    PointerEvent end = makeEvent(g, pointerId, position, g.pressTarget.Get());
    deliver<IEndDragHandler>(g.dragObject.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(end); });
}

void InputDispatcher::pointerUp(const Queued& e) {
    auto it = gestures.find(e.pointerId);
    if (it == gestures.end())
        return;
    Vec2 position = toCanvas(e.position, it->second.space, it->second.canvas.Get());
    // A release away from the last position moves there first, which may begin a drag.
    moveGesture(it->second, e.pointerId, position);
    // The gesture is over before any handler runs, so a handler that presses again starts afresh.
    Gesture g = std::move(it->second);
    gestures.erase(it);

    // Tested again at the release, since the pointer may now be over something other than the
    // press target.
    Hit hit = hitTest(e.position, e.space);
    GameObject* target = hit.graphic ? hit.graphic->gameObject() : nullptr;
    PointerEvent event = makeEvent(g, e.pointerId, position, target);

    // The up event goes to the pressed object's handler wherever the release happens; its `target`
    // tells what lies under the pointer now.
    deliver<IPointerUpHandler>(nearestWith<IPointerUpHandler>(g.pressTarget.Get()),
                               [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
    if (g.dragging) {
        endDrag(g, e.pointerId, position);
        return;
    }
    GameObject* clickObject = g.clickObject.Get();
    // The click receiver under the release must be the one found at the press, so pressing a
    // button's label and releasing on its icon still clicks. Looking it up after OnPointerUp lets
    // that handler cancel the click by disabling the receiver.
    if (clickObject && nearestWith<IPointerClickHandler>(target) == clickObject)
        deliver<IPointerClickHandler>(clickObject, [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
    onClickAnywhere.Invoke(event);
}

void InputDispatcher::focusFrom(GameObject* target) {
    Component* next = nullptr;
    // Only the nearest object with a focus handler is asked. If none of its components can take
    // the focus, the search stops there and SetFocus receives nullptr.
    deliver<IFocusHandler>(nearestWith<IFocusHandler>(target), [&](IFocusHandler& h) {
        if (!next && h.CanFocus())
            next = dynamic_cast<Component*>(&h);
    });
    SetFocus(next);
}

void InputDispatcher::SetFocus(Component* component) {
    Component* current = focused.Get();
    if (component == current)
        return;
    if (component) {
        auto* handler = dynamic_cast<IFocusHandler*>(component);
        if (!handler) {
            Log::Error("InputDispatcher: '" + component->gameObject()->Name() + "' cannot take the focus");
            return;
        }
        // Refusal leaves the current holder untouched, unlike passing nullptr.
        if (!takesEvents(*component) || !handler->CanFocus())
            return;
    }
    // The holder changes before the hooks run, so a hook that moves the focus again wins.
    focused = component;
    if (current)
        dynamic_cast<IFocusHandler&>(*current).OnBlur();
    // Checked again because OnBlur may have moved the focus or destroyed the component; without
    // this the wrong holder would hear OnFocus.
    if (component && focused.Get() == component)
        dynamic_cast<IFocusHandler&>(*component).OnFocus();
}

void InputDispatcher::deliverText(const Queued& e) {
    Component* c = focused.Get();
    if (!c)
        return;
    // A holder that was disabled keeps the focus until the next text or key arrives; then it is
    // dropped without OnBlur, and that event is lost.
    if (!takesEvents(*c)) {
        focused.Reset();
        return;
    }
    // The reference cast relies on SetFocus admitting only components that implement
    // IFocusHandler.
    auto& handler = dynamic_cast<IFocusHandler&>(*c);
    if (e.kind == Kind::Text) {
        handler.OnTextInput(e.text);
    } else {
        handler.OnKey(e.key);
    }
}

}  // namespace engine
