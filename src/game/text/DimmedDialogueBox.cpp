#include "game/text/DimmedDialogueBox.h"

#include "game/text/TextDisplay.h"

REGISTER_DIALOGUE_BOX(DimmedDialogueBox)

void DimmedDialogueBox::OnEnable() {
    HideText();
}

void DimmedDialogueBox::ShowText(const DialogueContents& contents) {
    fadeGroupTo(fadeGroup.Get(), 1, fadeDuration, RunningFade::Keep);
    if (contentText)
        contentText->ShowText(ContentText(contents, 0));
}

void DimmedDialogueBox::HideText() {
    if (contentText)
        contentText->HideText();
    fadeGroupTo(fadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
}
