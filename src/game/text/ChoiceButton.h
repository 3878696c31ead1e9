#pragma once
// One option of a story choice: a press takes the option when it is free or paid, which saves its
// story key with the current chapter, waits until the save is through, ends the choice row and plays
// the option's branch. An option with a price that is not paid takes nothing: the game sells no
// options, so the pay step only says so in the log. The scene binds a press of the object's button to
// OnClick.

#include <string>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"

namespace engine {
class RichTextLabel;
}

class ChoiceButton : public engine::Component {
public:
    static constexpr const char* kClickLog = "CLICK!";

    int NextDesID = -1;
    std::string DependentKey;
    std::string DependentValue;
    engine::Handle<engine::RichTextLabel> gemLabel;

    // Raised when a press takes the option, before its save starts.
    engine::Event<ChoiceButton&> OptionTaken;

    int RequiredGem() const { return requiredGem; }
    void SetRequiredGem(int value);
    bool PaidedChoice() const { return paidedChoice; }
    void SetPaidedChoice(bool value);

    // The press: takes the option when it costs nothing or is paid, else runs the pay step.
    void OnClick();

protected:
    void Awake() override;
    // What a press on an unpaid priced option does: nothing is taken.
    virtual void doPayGem();
    engine::Task doChoice();

private:
    void updateGemLabel();

    int requiredGem = 0;
    bool paidedChoice = false;
};
