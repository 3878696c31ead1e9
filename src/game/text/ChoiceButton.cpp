/*
 * Turns a press into a story branch. OnClick checks price and paid flag, then either runs the pay
 * step or announces the option and starts doChoice, which saves the pick and moves the dialogue
 * system on. NextDesID and the story key fields must be filled in before the press, because the
 * task reads them from the button.
 */
#include "game/text/ChoiceButton.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RichTextLabel.h"
#include "game/account/StoryKeys.h"
#include "game/content/LoadingBar.h"
#include "game/story/DialogueSystem.h"

void ChoiceButton::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) {
        // The listener captures a handle instead of this, so a click that arrives after the
        // component is gone does nothing.
        engine::Handle<ChoiceButton> self(this);
        button->onClick.Add([self] {
            if (ChoiceButton* choice = self.Get())
                choice->OnClick();
        });
    }
}

void ChoiceButton::SetRequiredGem(int value) {
    requiredGem = value;
    updateGemLabel();
}

void ChoiceButton::SetPaidedChoice(bool value) {
    paidedChoice = value;
    updateGemLabel();
}

void ChoiceButton::updateGemLabel() {
    // A paid option shows 0 whatever its price: with requiredGem at 30 the label reads 30, then 0
    // once paidedChoice is set.
    if (engine::RichTextLabel* label = gemLabel.Get())
        label->SetText(paidedChoice ? "0" : std::to_string(requiredGem));
}

void ChoiceButton::OnClick() {
    engine::Log::Info(kClickLog);
    if (requiredGem > 0 && !paidedChoice) {
        doPayGem();
        return;
    }
    // Listeners run before the save starts, which lets the choice box shut out a second press
    // while the save is pending.
    OptionTaken.Invoke(*this);
    (void)StartTask(doChoice());
}

void ChoiceButton::doPayGem() {
    engine::Log::Info("This option costs " + std::to_string(requiredGem) +
                      " diamonds and is not paid for; nothing is taken");
}

engine::Task ChoiceButton::doChoice() {
    // A script played on its own has no chapter to save the pick with.
    StoryKeys::SaveWithCurrentChapter(DependentKey, DependentValue);
    // The save holds the loading overlay up until the server has accepted it.
    while (LoadingBar::IsLoading())
        co_await engine::NextFrame();
    DialogueSystem* system = DialogueSystem::Instance();
    if (!system)
        co_return;
    // The jump has to come before PlayRow, since it sets the row that PlayRow then starts.
    system->ConfirmDone();
    system->JumpToRowID(NextDesID);
    system->PlayRow();
}
