/*
 * Moves the book buttons between their slots, the home slot and places off screen, using position
 * tweens on each button's rectangle. EnableAll is the way back from the other three: it
 * reactivates the buttons, stops their tweens and sends them to absolute slots, so it does not
 * matter where a throw left them. Scrolling is on only after EnableAll, and empty button handles
 * are skipped while the others keep their index.
 */
#include "game/menu/BookSelect.h"

#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UITweens.h"

namespace {

engine::RectTransform* rectOf(engine::FadeGroup& button) {
    return button.gameObject()->GetComponent<engine::RectTransform>();
}

// Neighbouring positions fly to opposite sides: 0 gives (-200, -1065) and 1 gives (200, 1065).
engine::Vec2 throwAway(int position) {
    const float sign = position % 2 == 0 ? -1.0f : 1.0f;
    return {BookSelect::ThrowAwayOffset.x * sign, BookSelect::ThrowAwayOffset.y * sign};
}

// Flies the button off by the throw-away offset of `position`, then hides it.
void throwOff(engine::FadeGroup& button, int position, float delay) {
    engine::RectTransform* rect = rectOf(button);
    if (!rect)
        return;
    engine::Handle<engine::GameObject> object = button.gameObject();
    // The end is fixed now, from the place the button has at the call, not from where it is once
    // the delay is over.
    const engine::Vec2 end = rect->anchoredPosition + throwAway(position);
    // The callback holds a handle rather than a pointer, as the button may be gone by the time the
    // tween completes.
    engine::TweenAnchorPos(*rect, end, BookSelect::MoveSeconds).SetDelay(delay).OnComplete([object] {
        if (object)
            object->SetActive(false);
    });
}

}  // namespace

void BookSelect::setScrollEnabled(bool enabled) {
    if (scroll)
        scroll->SetEnabled(enabled);
}

void BookSelect::EnableAll() {
    for (std::size_t i = 0; i < BookButtonObjects.size(); ++i) {
        engine::FadeGroup* button = BookButtonObjects[i].Get();
        if (!button)
            continue;
        button->gameObject()->SetActive(true);
        button->interactable = true;
        if (engine::RectTransform* rect = rectOf(*button)) {
            // A throw still under way would hide the button once it ends.
            engine::Tweens().Kill(rect);
            engine::TweenAnchorPos(*rect, Slot(static_cast<int>(i)), MoveSeconds);
        }
    }
    setScrollEnabled(true);
}

void BookSelect::HideAll() {
    for (std::size_t i = 0; i < BookButtonObjects.size(); ++i) {
        engine::FadeGroup* button = BookButtonObjects[i].Get();
        if (!button)
            continue;
        button->interactable = false;
        throwOff(*button, static_cast<int>(i), 0.1f * static_cast<float>(i));
    }
    setScrollEnabled(false);
}

void BookSelect::Select(int bookID) {
    // The wait grows with the number of buttons so that the throws can clear the view first. With
    // five books it is 1.0 s, while the last of four throws starts at 0.45 s and ends at 0.95 s.
    const float homeDelay = static_cast<float>(BookButtonObjects.size()) * 0.2f;
    int thrown = 0;
    for (std::size_t i = 0; i < BookButtonObjects.size(); ++i) {
        engine::FadeGroup* button = BookButtonObjects[i].Get();
        if (!button)
            continue;
        button->interactable = false;
        if (static_cast<int>(i) + 1 == bookID) {
            if (engine::RectTransform* rect = rectOf(*button))
                engine::TweenAnchorPos(*rect, HomeSlot, MoveSeconds).SetDelay(homeDelay);
        } else {
            // Counting the thrown buttons instead of using i leaves no gap in the delays or sides
            // where the chosen one is skipped: for book 2 of five, buttons 0, 2, 3 and 4 start at
            // 0, 0.15, 0.3 and 0.45 s.
            throwOff(*button, thrown, 0.15f * static_cast<float>(thrown));
            ++thrown;
        }
    }
    setScrollEnabled(false);
    // The content returns to x = 0 together with the chosen button, so that a scrolled list does
    // not shift the home slot.
    if (scroll && scroll->content)
        engine::TweenAnchorPosX(*scroll->content, 0, MoveSeconds).SetDelay(homeDelay);
}

void BookSelect::HideAllImmediate() {
    for (std::size_t i = 0; i < BookButtonObjects.size(); ++i) {
        engine::FadeGroup* button = BookButtonObjects[i].Get();
        if (!button)
            continue;
        button->interactable = false;
        if (engine::RectTransform* rect = rectOf(*button))
            rect->anchoredPosition = rect->anchoredPosition + throwAway(static_cast<int>(i));
        button->gameObject()->SetActive(false);
    }
    setScrollEnabled(false);
}
