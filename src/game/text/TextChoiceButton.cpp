#include "game/text/TextChoiceButton.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITweens.h"

namespace {

// The height of a UI object in its parent: its anchored height, or its transform's for a plain object.
void setLocalHeight(engine::GameObject& object, float height) {
    if (auto* rect = object.GetComponent<engine::RectTransform>())
        rect->SetAnchoredY(height);
    else
        object.transform.localPosition.y = height;
}

}  // namespace

void TextChoiceButton::SetText(const std::string& text) {
    if (engine::RichTextLabel* label = contentText.Get())
        label->SetText(text);
}

void TextChoiceButton::SetImage(const std::optional<Picture>& picture) {
    if (engine::GameObject* frame = ImagechoiceBackgroundObject.Get())
        frame->SetActive(picture.has_value());
    if (engine::GameObject* plate = TextchoiceBackgroundObject.Get())
        setLocalHeight(*plate, picture ? PlateHeightWithPicture : PlateHeightWithoutPicture);
    if (engine::Image* image = ChoiceImage.Get())
        image->sprite = picture ? picture->name : std::string();
}

std::string TextChoiceButton::PercentageText(float value) {
    // Tenths, rounded half away from zero.
    const long long tenths = std::llround(static_cast<double>(value) * 10);
    std::string text = tenths >= 10 ? std::to_string(tenths / 10) : std::string();
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    // A share that rounds to nothing still reads as a number.
    return text.empty() ? "0" : text;
}

void TextChoiceButton::SetPercentage(float value) {
    _percentage = value;
    if (value < 0 || !std::isfinite(value))
        return;
    if (engine::RichTextLabel* label = percentageText.Get())
        label->SetText(PercentageText(value) + "%");
}

void TextChoiceButton::SetTimerDisplay(int time) {
    engine::Image* ring = TimerDisplayImage.Get();
    if (!ring)
        return;
    engine().Tweens().Kill(ring);
    ring->SetFillAmount(1);
    // A countdown runs down evenly.
    engine::TweenFillAmount(*ring, 0, static_cast<float>(time)).SetEase(engine::Ease::Linear);
}
