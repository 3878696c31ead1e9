/*
 * Showing starts the fade in and the text reveal together; hiding empties the text at once, so the
 * box fades out with nothing written in it.
 */
#include "game/text/NarrationDialogueBox.h"

#include "game/text/TextDisplay.h"

void NarrationDialogueBox::OnEnable() {
    HideText();
}

void NarrationDialogueBox::ShowText(const DialogueContents& contents) {
    fadeGroupTo(fadeGroup.Get(), 1, fadeDuration, whenShown);
    if (contentText)
        contentText->ShowText(ContentText(contents, 0));
}

void NarrationDialogueBox::HideText() {
    if (contentText)
        contentText->HideText();
    fadeGroupTo(fadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
}
