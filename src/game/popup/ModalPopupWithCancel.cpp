/*
 * Adds a third answer to the two-button question. The first two buttons stay with the base class;
 * Cancel handles index 2.
 */
#include "game/popup/ModalPopupWithCancel.h"

#include "engine/ui/RichTextLabel.h"

void ModalPopupWithCancel::Init(const std::any& param) {
    takeGroup();
    const parameter* p = parameterOf<parameter>(param);
    if (!p)
        return;
    initModal(p->titleText, p->contentText, p->positiveButtonLabel, p->negativeButtonLabel,
              p->positiveCallback, p->negativeCallback);
    if (cancelButtonLabel)
        cancelButtonLabel->SetText(p->cancelButtonLabel);
    cancelCallback = p->cancelCallback;
    // initModal has described only two buttons, so this must follow it to include the third label
    // at index 2.
    describe(p->titleText, p->contentText,
             {p->positiveButtonLabel, p->negativeButtonLabel, p->cancelButtonLabel});
}

void ModalPopupWithCancel::Cancel() {
    stopPresses();
    notePressed(2);
    auto onCancel = std::exchange(cancelCallback, nullptr);
    // The other answers are dropped before onCancel runs, so callbacks set by a new showing
    // survive.
    positiveCallback = nullptr;
    negativeCallback = nullptr;
    if (onCancel)
        onCancel();
    fadeOutAndClose(AnswerFadeSeconds);
}

void ModalPopupWithCancel::pressButton(std::size_t index) {
    if (index == 2)
        Cancel();
    else
        ModalPopup::pressButton(index);
}
