#pragma once
// One bubble of the instant-message thread: the message text on a tinted background that points to
// its sender's side, with the sender's icon beside it when one is given. The bubble's body grows to
// the text's measured height. Where the bubble sits in the thread is IMDialogueBox's business.

#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "game/text/DialogueContents.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine
namespace TextProcessorSystem {
class TextDisplay;
}

class IMMessageBox : public engine::Component {
public:
    // Anchored x of the icon and of the body, for a message from the left and from the right.
    static constexpr float LeftIconX = -630;
    static constexpr float RightIconX = 515;
    static constexpr float LeftBoxX = 49;
    static constexpr float RightBoxX = 110;
    static constexpr float ResizeSeconds = 0.3f;

    engine::Handle<TextProcessorSystem::TextDisplay> contentText;
    engine::Handle<engine::RectTransform> boxRect;
    // Its height follows the text.
    engine::Handle<engine::RectTransform> contentRect;
    engine::Handle<engine::Image> Icon;
    engine::Handle<engine::RectTransform> BGShadow;
    engine::Handle<engine::Image> BGSprite;

    void ShowText(const std::string& content, bool left, engine::Color bgColor,
                  const std::optional<Picture>& icon);
    // Mirrors the background and its shadow for a right-hand message and moves the icon and the body.
    void SetDirection(bool left);
    // The measured height of the text last shown.
    float ExpectedHeight() const;
};
