#pragma once
// The chat box: a speaker's name on a name plate above the speech. An unchanged speaker name is not
// revealed again, so only the speech restarts; the plate takes the colour given with the line.

#include "engine/Handle.h"
#include "game/text/DialogueBox.h"

namespace engine {
class FadeGroup;
class Image;
}  // namespace engine
namespace TextProcessorSystem {
class TextDisplay;
}

// Contents: 0 message, 1 speaker name, 2 name plate colour (optional).
class ChatDialogueBox : public DialogueBox {
public:
    engine::Handle<engine::FadeGroup> fadeGroup;
    engine::Handle<engine::FadeGroup> titleBackgroundFadeGroup;
    engine::Handle<TextProcessorSystem::TextDisplay> titleText;
    engine::Handle<engine::Image> titleBGImage;
    engine::Handle<TextProcessorSystem::TextDisplay> contentText;
    float fadeDuration = 0.4f;

    void ShowText(const DialogueContents& contents) override;
    void HideText() override;

protected:
    // Every time the box comes on screen it starts empty and fading out.
    void OnEnable() override;
};
