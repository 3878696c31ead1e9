/*
 * Turns drag input into a moving float pointer and lays the figures out around it. The drag
 * handlers only write lerpToPosition; Update eases indexPointer towards it, and updatePointer
 * stores both indexPointer and selectedIndex before moveObjects places the figures. Both indices
 * may run below zero or past the count, so they are wrapped only where a figure is looked up,
 * placed or reported.
 */
#include "game/menu/CharacterMenu.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/menu/CharacterMenuObject.h"
#include "game/menu/RingIndex.h"

engine::GameObject* CharacterMenu::objectAt(int ringIndex) const {
    if (count() == 0)
        return nullptr;
    CharacterMenuObject* object =
        menuObjects[static_cast<std::size_t>(RingIndex::Wrap(ringIndex, count()))].Get();
    return object ? object->gameObject() : nullptr;
}

// Passing the pointer its own value places the figures without restacking any. The loop then
// leaves the last handle as first sibling, since each call pushes the earlier ones back.
void CharacterMenu::Start() {
    updatePointer(indexPointer);
    for (auto& handle : menuObjects)
        if (CharacterMenuObject* object = handle.Get())
            object->gameObject()->SetAsFirstSibling();
}

void CharacterMenu::OnEnable() {
    reportSelection();
}

void CharacterMenu::reportSelection() {
    if (count() == 0)
        return;
    const int s = RingIndex::Wrap(selectedIndex, count());
    engine::Log::Info(std::to_string(s));
    SelectionDone.Invoke(s);
}

void CharacterMenu::OnBeginDrag(const engine::PointerEvent& event) {
    dragStartingPosition = event.position;
    startingIndex = selectedIndex;
    SelectionStart.Invoke(selectedIndex);
}

void CharacterMenu::OnDrag(const engine::PointerEvent& event) {
    if (posDist == 0)
        return;
    // With posDist 300 and a start at 2, a drag of 150 to the right aims at 2.5.
    lerpToPosition =
        (event.position.x - dragStartingPosition.x) / posDist + static_cast<float>(startingIndex);
}

void CharacterMenu::OnEndDrag(const engine::PointerEvent&) {
    lerpToPosition = static_cast<float>(selectedIndex);
    reportSelection();
}

void CharacterMenu::Update() {
    // Smoothing per frame, not per second, as the ring has always turned.
    updatePointer(indexPointer * lerpFactor + lerpToPosition * (1 - lerpFactor));
}

void CharacterMenu::updatePointer(float v) {
    // A NaN stored here would stay, because each frame eases from the previous value.
    if (!std::isfinite(v))
        return;
    const float before = std::floor(indexPointer + offset);
    indexPointer = v;
    selectedIndex = RingIndex::Round(v);
    const float now = std::floor(v + offset);
    // Going from 1.9 to 2.1 with no offset, figure 2 jumps from the curve's end to its start and
    // is sent behind. Going back, floor gives 1, so the figure to bring forward is 1 + 1.
    if (before < now) {
        if (engine::GameObject* object = objectAt(static_cast<int>(now)))
            object->SetAsFirstSibling();
    } else if (before > now) {
        if (engine::GameObject* object = objectAt(static_cast<int>(now) + 1))
            object->SetAsLastSibling();
    }
    moveObjects(indexPointer + offset);
}

void CharacterMenu::moveObjects(float q) {
    const int n = count();
    if (n == 0)
        return;
    const float ring = RingIndex::Wrap(q, static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
        CharacterMenuObject* object = menuObjects[static_cast<std::size_t>(i)].Get();
        if (!object)
            continue;
        // With 5 figures and ring 1.5, figure 3 gives -1.5, wrapped to 3.5, and is evaluated at
        // 2.8.
        float b = ring - static_cast<float>(i);
        if (b < 0)
            b += static_cast<float>(n);
        object->SetPosition(Curve.Evaluate(b / static_cast<float>(n) * 4));
    }
}
