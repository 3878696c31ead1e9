#include "game/text/AsideDialogueBox.h"

#include "game/text/TextDisplay.h"

REGISTER_DIALOGUE_BOX(AsideDialogueBox)

void AsideDialogueBox::OnEnable() {
    HideText();
}

void AsideDialogueBox::ShowText(const DialogueContents& contents) {
    fadeGroupTo(fadeGroup.Get(), 1, fadeDuration, RunningFade::Stop);
    if (contentText)
        contentText->ShowText(ContentText(contents, 0));
}

void AsideDialogueBox::HideText() {
    if (contentText)
        contentText->HideText();
    fadeGroupTo(fadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
}
