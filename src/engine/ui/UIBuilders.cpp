/*
 * Creates objects through the engine and gives each a RectTransform before anything else. The
 * overloads differ in how they set the anchors, pivot and size. CreateImage and CreateButton build
 * on CreateUIObjectAt and return the component they add last, not the object.
 */
#include "engine/ui/UIBuilders.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GameObject* CreateCanvas(Engine& engine, std::string name, int sortOrder) {
    GameObject* object = engine.CreateObject(std::move(name));
    object->AddComponent<RectTransform>();
    object->AddComponent<Canvas>()->sortOrder = sortOrder;
    return object;
}

GameObject* CreateUIObject(Engine& engine, std::string name, GameObject* parent) {
    GameObject* object = engine.CreateObject(std::move(name), parent);
    object->AddComponent<RectTransform>()->StretchToParent();
    return object;
}

GameObject* CreateUIObject(Engine& engine, std::string name, GameObject* parent, Vec2 size) {
    GameObject* object = engine.CreateObject(std::move(name), parent);
    auto* rt = object->AddComponent<RectTransform>();
    // Both anchors meet at the parent's centre, so sizeDelta is the full size and does not follow
    // the parent's.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = size;
    return object;
}

GameObject* CreateUIObjectAt(Engine& engine, std::string name, GameObject* parent, Rect rectInParent) {
    GameObject* object = engine.CreateObject(std::move(name), parent);
    auto* rt = object->AddComponent<RectTransform>();
    // With anchors and pivot in the lower-left corner, the position is that corner's offset. A
    // rectangle at (10, 20) sized 100 by 30 spans 10 to 110 across and 20 to 50 up.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {rectInParent.x, rectInParent.y};
    rt->sizeDelta = {rectInParent.width, rectInParent.height};
    return object;
}

Image* CreateImage(Engine& engine, std::string name, GameObject* parent, Rect rectInParent) {
    return CreateUIObjectAt(engine, std::move(name), parent, rectInParent)->AddComponent<Image>();
}

Button* CreateButton(Engine& engine, std::string name, GameObject* parent, Rect rectInParent) {
    GameObject* object = CreateUIObjectAt(engine, std::move(name), parent, rectInParent);
    // Without the image the button would have no hit target.
    object->AddComponent<Image>();
    return object->AddComponent<Button>();
}

}  // namespace engine
