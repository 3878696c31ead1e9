/*
 * Fills in a one-button message and runs its callback when confirmed. Init, Confirm and the fades
 * build on the Popup base.
 */
#include "game/popup/AlertPopup.h"

#include "engine/ui/RichTextLabel.h"

void AlertPopup::ShowDefault(const parameter& param) {
    showDefault(typeid(AlertPopup), param);
}

void AlertPopup::Init(const std::any& param) {
    takeGroup();
    const parameter* p = parameterOf<parameter>(param);
    // A parameter of another type leaves the labels and callback as they were.
    if (!p)
        return;
    if (titleLabel)
        titleLabel->SetText(p->titleText);
    if (contentLabel)
        contentLabel->SetText(p->contentText);
    if (buttonLabel)
        buttonLabel->SetText(p->buttonText);
    callback = p->buttonCallback;
    describe(p->titleText, p->contentText, {p->buttonText});
}

void AlertPopup::doOpen() {
    // Fades from the opacity the popup has now, not from zero.
    fadeIn(FadeInSeconds, StartAlpha::Current);
}

void AlertPopup::doClose() {
    hideAtOnce();
}

void AlertPopup::Confirm() {
    stopPresses();
    notePressed(0);
    // Forgotten before it runs, so that a callback that shows this popup again keeps its new one.
    if (auto run = std::exchange(callback, nullptr))
        run();
    fadeOutAndClose(FadeOutSeconds);
}

// With a single button, any index confirms.
void AlertPopup::pressButton(std::size_t) {
    Confirm();
}
