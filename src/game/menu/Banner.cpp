/*
 * Places contents on a ring around a floating pointer. SetPointer stores the pointer and works out
 * which content is in front, while Update positions and shows the contents from the stored pointer
 * each frame.
 */
#include "game/menu/Banner.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/menu/RingIndex.h"

void Banner::Awake() {
    currentIndex = -1;
    for (auto& handle : contents) {
        engine::GameObject* content = handle.Get();
        if (!content || content->Parent() == gameObject())
            continue;
        // The content keeps its place on screen: only the parent whose offsets it is measured from changes.
        const engine::Rect before = engine::RectTransform::WorldRectOf(*content);
        const engine::Vec3 world = content->WorldPosition();
        content->SetParent(gameObject());
        if (auto* rect = content->GetComponent<engine::RectTransform>()) {
            const engine::Rect after = engine::RectTransform::WorldRectOf(*content);
            // Changing the parent may shift the rectangle, so it is moved back by the difference
            // between the two measurements.
            rect->MoveInCanvas({before.x - after.x, before.y - after.y});
        } else {
            content->SetWorldPosition(world);
        }
    }
}

void Banner::SetPointer(float value) {
    m_pointer = value;
    const int count = ContentCount();
    if (count == 0)
        return;
    const int rounded = RingIndex::Round(value);
    // The index runs against the pointer: with 5 contents and pointer -1, 5 + 1 = 6 wraps to 1,
    // the second content.
    const int front =
        static_cast<int>(RingIndex::Wrap(static_cast<float>(count - rounded), static_cast<float>(count)));
    if (front != currentIndex) {
        currentIndex = front;
        // Pointer and index are both updated before the event, so listeners read the new state.
        CurrentContentChange.Invoke(front);
    }
}

void Banner::Update() {
    const int count = ContentCount();
    if (count == 0)
        return;
    const float n = static_cast<float>(count);
    const float base = RingIndex::Wrap(m_pointer, n);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* content = contents[static_cast<std::size_t>(i)].Get();
        if (!content)
            continue;
        float p = base + static_cast<float>(i);
        // Brings the distance to the shorter way round. With 5 contents and pointer 4, content 1
        // starts at 5 and ends at 0, in front; content 4 goes from 8 to -2.
        while (p > n / 2)
            p -= n;
        // The comparison is strict: with a range of 1, a content exactly one step away is hidden.
        content->SetActive(std::abs(p) < pointShowRange);
        engine::RectTransform::SetLocalPositionOf(*content, offSetVector * p);
    }
}
