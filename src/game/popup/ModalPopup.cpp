/*
 * Asks a two-way question: Init stores labels and callbacks, and Confirm runs the one that matches
 * the answer. Init hands its work to initModal, so a popup with more buttons can reuse it.
 */
#include "game/popup/ModalPopup.h"

#include "engine/ui/RichTextLabel.h"

void ModalPopup::ShowDefault(const parameter& param) {
    showDefault(typeid(ModalPopup), param);
}

void ModalPopup::Init(const std::any& param) {
    takeGroup();
    if (const parameter* p = parameterOf<parameter>(param))
        initModal(p->titleText, p->contentText, p->positiveButtonLabel, p->negativeButtonLabel,
                  p->positiveCallback, p->negativeCallback);
}

void ModalPopup::initModal(const std::string& titleText, const std::string& contentText,
                           const std::string& positive, const std::string& negative,
                           std::function<void()> onPositive, std::function<void()> onNegative) {
    if (titleLabel)
        titleLabel->SetText(titleText);
    if (contentLabel)
        contentLabel->SetText(contentText);
    if (positiveButtonLabel)
        positiveButtonLabel->SetText(positive);
    if (negativeButtonLabel)
        negativeButtonLabel->SetText(negative);
    positiveCallback = std::move(onPositive);
    negativeCallback = std::move(onNegative);
    // The label order sets the button indices: 0 is positive and 1 negative, as Confirm notes
    // them.
    describe(titleText, contentText, {positive, negative});
}

void ModalPopup::doOpen() {
    fadeIn(FadeInSeconds, StartAlpha::Zero);
}

void ModalPopup::doClose() {
    fadeOutClosed(CloseFadeSeconds);
}

void ModalPopup::Confirm(bool answer) {
    stopPresses();
    notePressed(answer ? 0 : 1);
    // Both callbacks are taken out before either runs, so the one not chosen is dropped, and a
    // callback that shows this popup again keeps its new pair.
    auto onPositive = std::exchange(positiveCallback, nullptr);
    auto onNegative = std::exchange(negativeCallback, nullptr);
    if (answer && onPositive)
        onPositive();
    else if (!answer && onNegative)
        onNegative();
    fadeOutAndClose(AnswerFadeSeconds);
}

// Index 0 answers yes; any other index counts as the negative button.
void ModalPopup::pressButton(std::size_t index) {
    Confirm(index == 0);
}
