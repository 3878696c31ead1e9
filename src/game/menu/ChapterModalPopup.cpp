/*
 * Passes the texts and callbacks to the modal popup's own set-up, then fills in the chapter number
 * and price.
 */
#include "game/menu/ChapterModalPopup.h"

#include "engine/GameObject.h"
#include "engine/ui/RichTextLabel.h"

void ChapterModalPopup::Init(const std::any& param) {
    takeGroup();
    const parameter* p = parameterOf<parameter>(param);
    // Without a matching parameter the labels and callbacks stay as they were.
    if (!p)
        return;
    initModal(p->titleText, p->contentText, p->positiveButtonLabel, p->negativeButtonLabel,
              p->positiveCallback, p->negativeCallback);
    if (chapterNumberLabel)
        chapterNumberLabel->SetText(p->chapterID);
    // A price of 0 or below hides the price object and leaves its label untouched.
    const bool priced = p->priceNumber > 0;
    if (priceObject)
        priceObject->SetActive(priced);
    if (priced && priceNumberLabel)
        priceNumberLabel->SetText(std::to_string(p->priceNumber));
}

void ChapterModalPopup::doOpen() {
    fadeIn(FadeInSeconds, StartAlpha::Zero);
}
