#pragma once
// The choice box's option: its text on a plate and, for a picture choice, the picture in a frame above
// the plate; a share-of-players text and a countdown ring are offered for choices that have them (no
// story flow uses them yet).

#include <optional>

#include "engine/Handle.h"
#include "game/text/ChoiceButton.h"
#include "game/text/DialogueContents.h"

namespace engine {
class GameObject;
class Image;
class RichTextLabel;
}  // namespace engine

class TextChoiceButton : public ChoiceButton {
public:
    // Local heights of the text plate with and without a picture above it.
    static constexpr float PlateHeightWithPicture = 135;
    static constexpr float PlateHeightWithoutPicture = 15;

    engine::Handle<engine::RichTextLabel> contentText;
    engine::Handle<engine::Image> ChoiceImage;
    engine::Handle<engine::GameObject> TextchoiceBackgroundObject;
    engine::Handle<engine::GameObject> ImagechoiceBackgroundObject;
    engine::Handle<engine::Image> TimerDisplayImage;
    engine::Handle<engine::RichTextLabel> percentageText;

    // The option's text, as given.
    void SetText(const std::string& text);
    // A picture shows the frame and lifts the plate above it; none hides the frame.
    void SetImage(const std::optional<Picture>& picture);
    float Percentage() const { return _percentage; }
    // A share of 0 or more shows rounded to one decimal without needless zeros ("3.1%", ".5%", "40%");
    // a negative one is kept and leaves the text as it was.
    void SetPercentage(float value);
    // Fills the ring and empties it over `time` seconds.
    void SetTimerDisplay(int time);

    // The share as the option shows it, without the "%".
    static std::string PercentageText(float value);

private:
    float _percentage = 0;
};
