/*
 * A template copies its values onto a new button, whose Start writes them to the labels and whose
 * Update then shows or hides it by its place in the scrolled row. The labels are filled only once,
 * so later changes to the IDs or texts do not reach them.
 */
#include "game/menu/ChapterButton.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

void ChapterButton::SetScrollRect(engine::RectTransform* rect) {
    scrollRect = rect;
}

// Only 0 to 9 get the leading zero; a negative ID is printed as it is.
std::string ChapterButton::ChapterNumberText(int chapterID) {
    const std::string digits = std::to_string(chapterID);
    return chapterID >= 0 && chapterID < 10 ? "0" + digits : digits;
}

void ChapterButton::Start() {
    engine::GameObject* parent = gameObject()->Parent();
    if (!scrollRect && parent)
        scrollRect = parent->GetComponent<engine::RectTransform>();
    rectangle = gameObject()->GetComponent<engine::RectTransform>();
    fadeGroup = gameObject()->GetComponent<engine::FadeGroup>();
    if (chapterNumberLabel) {
        if (chapterTextOverride.empty()) {
            chapterNumberLabel->SetText(ChapterNumberText(chapterID));
        } else {
            engine::Log::Info(chapterTextOverride);
            chapterNumberLabel->SetText(chapterTextOverride);
        }
    }
    if (chapterTitleLabel && !chapterTitleText.empty())
        chapterTitleLabel->SetText(chapterTitleText);
}

void ChapterButton::Update() {
    engine::FadeGroup* group = fadeGroup.Get();
    engine::RectTransform* own = rectangle.Get();
    if (!group || !own)
        return;
    const float scroll = scrollRect ? scrollRect->anchoredPosition.x : 0.0f;
    // The button's place in the row plus the scroll: a button at 615 in a row scrolled to -361
    // gives 615 - 254 - 361 = 0, which is visible.
    const float p = own->anchoredPosition.x - RowOrigin + scroll;
    // Written every frame, so another fade of this group's alpha would not last.
    group->alpha = (p > VisibleRight || p < VisibleLeft) ? 0.0f : 1.0f;
}

ChapterButton* ChapterButtonTemplate::Instantiate(engine::GameObject* parent) const {
    ChapterButton* copy = button.Instantiate(parent);
    if (!copy)
        return nullptr;
    copy->bookID = bookID;
    copy->chapterID = chapterID;
    copy->chapterTitleText = chapterTitleText;
    copy->chapterTextOverride = chapterTextOverride;
    if (sprite && copy->image)
        copy->image->sprite = *sprite;
    return copy;
}
