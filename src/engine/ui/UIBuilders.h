#pragma once
// Shorthands that make UI objects with their RectTransform already set up, for scenes built in code
// and for tests. They only add components; wiring events stays with the caller.

#include <string>

#include "engine/Math.h"

namespace engine {

class Button;
class Engine;
class GameObject;
class Image;

// A root object with a Canvas and a RectTransform.
GameObject* CreateCanvas(Engine& engine, std::string name, int sortOrder = 0);
// An object whose rectangle fills its parent's.
GameObject* CreateUIObject(Engine& engine, std::string name, GameObject* parent);
// An object of a fixed size centred in its parent's rectangle.
GameObject* CreateUIObject(Engine& engine, std::string name, GameObject* parent, Vec2 size);
// An object placed by its rectangle measured from the parent rectangle's lower-left corner.
GameObject* CreateUIObjectAt(Engine& engine, std::string name, GameObject* parent, Rect rectInParent);
Image* CreateImage(Engine& engine, std::string name, GameObject* parent, Rect rectInParent);
// A button with an image as its hit target.
Button* CreateButton(Engine& engine, std::string name, GameObject* parent, Rect rectInParent);

}  // namespace engine
