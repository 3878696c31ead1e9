#pragma once
// Puts a two-way choice on screen; the row stays open until an option is taken (see ChoiceButton).
// Fast-forwarding takes the branch of the choice already stored under the choice key: the right one
// when the stored value is the right option's, the left one in every other case, unset included.

#include <optional>
#include <string_view>

#include "game/story/Command.h"
#include "game/text/DialogueContents.h"

class ChoiceDialogueBoxCommand : public DelayableCommand {
public:
    std::string_view choiceKeyName;
    std::string_view leftlabel;
    std::optional<Picture> leftSprite;
    int leftChoiceNextRowID = -1;
    std::string_view leftKeyValue;
    std::string_view rightlabel;
    std::optional<Picture> rightSprite;
    int rightChoiceNextRowID = -1;
    std::string_view rightKeyValue;

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    // The row a fast-forward continues at for the stored value.
    int StoredBranch() const;
    // The nine entries the choice box reads.
    DialogueContents Contents() const;
    const char* TypeName() const override { return "ChoiceDialogueBoxCommand"; }
};
