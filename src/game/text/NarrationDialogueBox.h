#pragma once
// What the aside and dimmed boxes share: one fading group and one text display for the message
// (contents: 0 message). The two kinds differ only in whether showing cuts a fade still running.

#include "engine/Handle.h"
#include "game/text/DialogueBox.h"

namespace engine {
class FadeGroup;
}
namespace TextProcessorSystem {
class TextDisplay;
}

class NarrationDialogueBox : public DialogueBox {
public:
    engine::Handle<engine::FadeGroup> fadeGroup;
    engine::Handle<TextProcessorSystem::TextDisplay> contentText;
    float fadeDuration = 0.4f;

    void ShowText(const DialogueContents& contents) override;
    void HideText() override;

protected:
    explicit NarrationDialogueBox(RunningFade whenShown) : whenShown(whenShown) {}
    // Every time the box comes on screen it starts empty and fading out.
    void OnEnable() override;

private:
    RunningFade whenShown;
};
