/*
 * Shifts the picture every frame by a fraction of the button's distance from its reference place,
 * scroll included. A scroll rectangle set in the scene is kept.
 */
#include "game/menu/ChapterButtonWaving.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

void ChapterButtonWaving::Start() {
    if (!scrollRect)
        if (engine::GameObject* parent = gameObject()->Parent())
            scrollRect = parent->GetComponent<engine::RectTransform>();
}

void ChapterButtonWaving::OnEnable() {
    rectangle = gameObject()->GetComponent<engine::RectTransform>();
}

void ChapterButtonWaving::Update() {
    engine::GameObject* content = contentTransform.Get();
    const engine::RectTransform* own = rectangle.Get();
    if (!content || !own)
        return;
    waveRefPos = own->anchoredPosition.x - xRefPosition;
    // The picture then stays where it was last put.
    if (Wave <= 0)
        return;
    const engine::RectTransform* scroll = scrollRect.Get();
    const float scrolled = scroll ? scroll->anchoredPosition.x : 0;
    engine::Vec3 place = engine::RectTransform::LocalPositionOf(*content);
    // With Wave 0.1, a button at 585 and reference 224, the shift is 36.1 unscrolled and 0 at
    // scroll -361.
    place.x = (scrolled + waveRefPos) * Wave + xOffset;
    engine::RectTransform::SetLocalPositionOf(*content, place);
}
