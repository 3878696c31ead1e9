/*
 * Fills two option buttons from one contents list and controls when they can be pressed. ShowText
 * blocks presses, fades the group in and schedules a delayed call that allows them; a taken option
 * or HideText blocks them again. The fade and the delayed call both belong to the fade group, so
 * killing the group's tweens cancels the two together. The buttons do the saving and branching
 * themselves, and the box only passes their event on through Chosen.
 */
#include "game/text/ChoiceDialogueBox.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "game/text/TextChoiceButton.h"

REGISTER_DIALOGUE_BOX(ChoiceDialogueBox)

const char* ChoiceSideName(ChoiceSide side) {
    return side == ChoiceSide::Left ? "left" : "right";
}

TextChoiceButton* ChoiceDialogueBox::Button(ChoiceSide side) const {
    return (side == ChoiceSide::Left ? LeftButton : RightButton).Get();
}

void ChoiceDialogueBox::OnEnable() {
    stopPresses();
}

// The listeners are added here and not in ShowText, so repeated showings do not stack up further
// ones.
void ChoiceDialogueBox::Start() {
    for (ChoiceSide side : {ChoiceSide::Left, ChoiceSide::Right}) {
        TextChoiceButton* button = Button(side);
        if (!button)
            continue;
        engine::Handle<ChoiceDialogueBox> self(this);
        button->OptionTaken.Add([self, side](ChoiceButton&) {
            ChoiceDialogueBox* box = self.Get();
            if (!box)
                return;
            // One pick per showing: the row it ends is gone once its branch plays.
            if (engine::FadeGroup* group = box->fadeGroup.Get())
                group->interactable = false;
            box->Chosen.Invoke(*box, side);
        });
    }
}

void ChoiceDialogueBox::stopPresses() {
    if (engine::FadeGroup* group = fadeGroup.Get()) {
        group->interactable = false;
        group->blocksInput = false;
    }
}

void ChoiceDialogueBox::ShowText(const DialogueContents& contents) {
    const std::string key = ContentText(contents, 0);
    bool pictures = false;
    for (ChoiceSide side : {ChoiceSide::Left, ChoiceSide::Right}) {
        TextChoiceButton* button = Button(side);
        // Each option takes four entries, so the left one starts at 1 and the right one at 5; the
        // right picture is therefore entry 5 + 3 = 8.
        const std::size_t first = side == ChoiceSide::Left ? 1 : 5;
        const std::optional<Picture> picture = ContentPicture(contents, first + 3);
        // A picture on either side is enough for the dimmer, and it counts even when that side's
        // button is not set.
        pictures = pictures || picture.has_value();
        if (!button)
            continue;
        button->DependentKey = key;
        button->SetText(ContentText(contents, first));
        button->NextDesID = ContentNumber(contents, first + 1);
        button->DependentValue = ContentText(contents, first + 2);
        button->SetImage(picture);
    }
    // Set on every showing, so a choice without pictures turns off a dimmer left on by an earlier
    // one.
    if (engine::GameObject* dimmer = ImageChoiceDimmer.Get())
        dimmer->SetActive(pictures);

    engine::FadeGroup* group = fadeGroup.Get();
    if (!group)
        return;
    // A showing replaces whatever the last one still had pending, its late start of presses included.
    stopPresses();
    fadeGroupTo(group, 1, fadeDuration, RunningFade::Stop);
    engine::Handle<engine::FadeGroup> target(group);
    // This must come after the fade above: fadeGroupTo with Stop kills every tween on the group
    // and would take this call with it. SetTarget ties the call to the group so that the next
    // showing or hiding can cancel it. With the default 0.4 s fade, the options are fully visible
    // for about 1.1 s before they accept a press at 1.5 s.
    engine()
        .Tweens()
        .DelayedCall(
            PressableAfterSeconds,
            [target] {
                if (engine::FadeGroup* g = target.Get()) {
                    g->interactable = true;
                    g->blocksInput = true;
                }
            },
            true)
        .SetTarget(group);
}

void ChoiceDialogueBox::HideText() {
    // Killing the group's tweens also drops a late start of presses, so a hidden box never catches taps.
    fadeGroupTo(fadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
    stopPresses();
}

// Alpha is already above 0 early in the fade-in, so it is the interactable flag that keeps this
// false until the delay has passed.
bool ChoiceDialogueBox::CanBePressed() const {
    const engine::FadeGroup* group = fadeGroup.Get();
    return group && group->EffectiveInteractable() && group->EffectiveAlpha() > 0 &&
           gameObject()->ActiveInHierarchy();
}

// Goes through the button's own click event, so it takes the same path as a tap. True means that
// the click was raised, not that an option was taken: a priced option that is not paid also
// returns true.
bool ChoiceDialogueBox::Press(ChoiceSide side) {
    TextChoiceButton* choice = Button(side);
    if (!choice || !CanBePressed())
        return false;
    auto* button = choice->gameObject()->GetComponent<engine::Button>();
    if (!button || !button->IsInteractable())
        return false;
    button->onClick.Invoke();
    return true;
}
