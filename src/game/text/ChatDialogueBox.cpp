/*
 * Shows a line by fading in the box and its name plate, then filling the title and the speech from
 * the contents. Hiding reverses both, and enabling the box runs the same hiding.
 */
#include "game/text/ChatDialogueBox.h"

#include "engine/ui/Image.h"
#include "game/text/TextDisplay.h"

REGISTER_DIALOGUE_BOX(ChatDialogueBox)

void ChatDialogueBox::OnEnable() {
    HideText();
}

void ChatDialogueBox::ShowText(const DialogueContents& contents) {
    fadeGroupTo(fadeGroup.Get(), 1, fadeDuration, RunningFade::Stop);
    fadeGroupTo(titleBackgroundFadeGroup.Get(), 1, fadeDuration, RunningFade::Keep);
    // A line with a single entry leaves the current title as it is.
    if (titleText && contents.size() >= 2) {
        std::string title = ContentText(contents, 1);
        if (titleText->originalContent() != title)
            titleText->ShowText(title);
    }
    if (contentText)
        contentText->ShowText(ContentText(contents, 0));
    // Without a colour in entry 2 the plate keeps the one it had from an earlier line.
    if (titleBGImage)
        if (auto color = ContentColor(contents, 2))
            titleBGImage->color = *color;
}

void ChatDialogueBox::HideText() {
    if (titleText) {
        titleText->HideText();
        fadeGroupTo(titleBackgroundFadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
    }
    if (contentText)
        contentText->HideText();
    fadeGroupTo(fadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
}
