#pragma once
// The dimmed box: text over a darkened screen. Unlike the aside box, showing it does not cut a fade
// that is still running; the new fade simply joins it.

#include "engine/Handle.h"
#include "game/text/DialogueBox.h"

namespace engine {
class FadeGroup;
}
namespace TextProcessorSystem {
class TextDisplay;
}

// Contents: 0 message.
class DimmedDialogueBox : public DialogueBox {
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
