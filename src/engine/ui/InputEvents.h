#pragma once
// What the input dispatcher hands to UI components: the pointer event, the keys a focused element
// understands, and the handler interfaces a component implements to receive them. The dispatcher finds
// receivers by these interfaces alone; it knows nothing of the controls that implement them.

#include <string_view>

#include "engine/Math.h"

namespace engine {

class GameObject;

struct PointerEvent {
    Vec2 position;       // canvas units
    Vec2 pressPosition;  // where this pointer went down
    Vec2 delta;          // movement since the previous drag event; the first one counts from the press
    int pointerId = 0;
    bool dragging = false;
    bool hitUI = false;            // whether the press landed on a UI element
    GameObject* target = nullptr;  // the element under the pointer for down, up and click; may be null
};

enum class Key { Backspace, Enter, Escape };

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

// Goes to the handler above the element that was pressed, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};

// The object that takes a drag is the nearest one with a drag handler; its begin and end handlers, if
// any, get the other two events.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
    // False makes any movement start the drag, for controls that track the pointer from the first pixel.
    virtual bool UsesDragThreshold() const { return true; }
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

// An element that can hold the keyboard focus and then receives typed text and keys.
class IFocusHandler {
public:
    virtual ~IFocusHandler() = default;
    virtual bool CanFocus() const { return true; }
    virtual void OnFocus() = 0;
    virtual void OnBlur() = 0;
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKey(Key key) = 0;
};

}  // namespace engine
