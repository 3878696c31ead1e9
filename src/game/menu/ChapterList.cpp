/*
 * Builds the buttons of a list: AddChapter copies a template, names the copy, gives it a grid slot
 * and connects its tap to OnSelectedBook. ClearAll may be followed by AddChapter in the same
 * frame, since place ignores buttons already queued for destruction.
 */
#include "game/menu/ChapterList.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/menu/ChapterButton.h"

std::string ChapterList::ButtonName(int bookID, int chapterID) {
    return "bk" + std::to_string(bookID) + "_ch" + std::to_string(chapterID);
}

void ChapterList::ClearAll() {
    engine::GameObject* list = gameObject();
    for (std::size_t i = list->ChildCount(); i > 0; --i)
        engine().Destroy(list->Child(i - 1));
}

ChapterButton* ChapterList::AddChapter(const ChapterButtonTemplate& chapterObject, int siblingIndex) {
    ChapterButton* copy = chapterObject.Instantiate(gameObject());
    if (!copy) {
        engine::Log::Warning("A chapter button template builds nothing; chapter " +
                             ButtonName(chapterObject.bookID, chapterObject.chapterID) + " is left out");
        return nullptr;
    }
    copy->gameObject()->SetName(ButtonName(copy->bookID, copy->chapterID));
    place(*copy);
    // The slot was already chosen by counting children, so this changes the order among siblings
    // but not the position on the grid.
    if (siblingIndex > 0) {
        engine::Log::Info(std::to_string(chapterObject.bookID) + " " + std::to_string(siblingIndex));
        copy->gameObject()->SetSiblingIndex(siblingIndex);
    }
    if (engine::Button* button = copy->button.Get()) {
        engine::Handle<ChapterButton> tapped(copy);
        engine::Handle<ChapterList> list(this);
        // The IDs are read at the tap, not when the button is added. The handles make a tap do
        // nothing once the list or the button is gone.
        button->onClick.Add([list, tapped] {
            if (list && tapped && list->OnSelectedBook.HasListeners())
                list->OnSelectedBook.Invoke(tapped->bookID, tapped->chapterID);
        });
    }
    return copy;
}

void ChapterList::place(ChapterButton& copy) {
    auto* rect = copy.gameObject()->GetComponent<engine::RectTransform>();
    if (grid.columns <= 0 || !rect)
        return;
    // Buttons cleared this frame are still children until the frame ends; they hold no slot.
    int slot = 0;
    for (const auto& child : gameObject()->Children())
        if (child.get() != copy.gameObject() && !child->IsDestroyQueued())
            ++slot;
    // Slots fill row by row: with 3 columns, slot 4 is column 1 of row 1, at first.x + step.x and
    // first.y - step.y.
    const int column = slot % grid.columns;
    const int row = slot / grid.columns;
    rect->anchoredPosition = {grid.first.x + grid.step.x * static_cast<float>(column),
                              grid.first.y - grid.step.y * static_cast<float>(row)};
    if (auto* own = gameObject()->GetComponent<engine::RectTransform>()) {
        // Adding first.x again leaves the same margin on the right as on the left: a button at 976
        // with first.x 254 needs a width of 1230. The list only grows here; ClearAll does not
        // narrow it.
        const float width = rect->anchoredPosition.x + grid.first.x;
        if (own->sizeDelta.x < width)
            own->sizeDelta.x = width;
    }
}
