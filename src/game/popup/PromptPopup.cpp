/*
 * Fills the dialog in Init and, on Confirm, passes the entered text to the callback before fading
 * out. The end of that fade calls Close, which comes back to doClose.
 */
#include "game/popup/PromptPopup.h"

#include "engine/ui/InputField.h"
#include "engine/ui/RichTextLabel.h"

void PromptPopup::ShowDefault(const parameter& param) {
    showDefault(typeid(PromptPopup), param);
}

void PromptPopup::Init(const std::any& param) {
    takeGroup();
    const parameter* p = parameterOf<parameter>(param);
    if (!p)
        return;
    if (titleLabel)
        titleLabel->SetText(p->titleText);
    if (contentLabel)
        contentLabel->SetText(p->contentText);
    if (buttonLabel)
        buttonLabel->SetText(p->buttonText);
    if (inputField)
        inputField->placeholder = p->defaultText;
    callback = p->buttonCallback;
    describe(p->titleText, p->contentText, {p->buttonText});
}

void PromptPopup::doOpen() {
    fadeIn(FadeInSeconds, StartAlpha::Current);
}

// The fade-out leaves blocksInput set; this clears it, so the invisible popup stops blocking
// input.
void PromptPopup::doClose() {
    hideAtOnce();
}

void PromptPopup::Confirm() {
    stopPresses();
    notePressed(0);
    const std::string entered = inputField ? inputField->Text() : std::string();
    // Emptying the member first means one Init gives at most one call, even if Confirm runs again.
    // A popup requested by the callback waits in the manager's queue until this one has closed.
    if (auto run = std::exchange(callback, nullptr))
        run(entered);
    fadeOutAndClose(FadeOutSeconds);
}

void PromptPopup::pressButton(std::size_t) {
    Confirm();
}
