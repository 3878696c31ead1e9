#pragma once
// The aside box: narration without a speaker.

#include "engine/Handle.h"
#include "game/text/DialogueBox.h"

namespace engine {
class FadeGroup;
}
namespace TextProcessorSystem {
class TextDisplay;
}

// Contents: 0 message.
class AsideDialogueBox : public DialogueBox {
public:
    engine::Handle<engine::FadeGroup> fadeGroup;
    engine::Handle<TextProcessorSystem::TextDisplay> contentText;
    float fadeDuration = 0.4f;

    void ShowText(const DialogueContents& contents) override;
    void HideText() override;

protected:
    // Every time the box comes on screen it starts empty and fading out.
    void OnEnable() override;
};
