/*
 * Carries a two-way choice from the script to the screen, or resolves it without showing it. In
 * normal play DelayableExecute hands nine entries to the choice box, and the row stays open until
 * the pressed button confirms it and jumps. In a fast-forward Skip does that confirming and
 * jumping itself, using the value stored for the choice key. The registrations at the end describe
 * the fields to the command registry and check the authored values.
 */
#include "game/text/ChoiceDialogueBoxCommand.h"

#include "game/account/PlayerAccount.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBoxCommands.h"
#include "game/text/DialogueBoxManager.h"

namespace {

// An absent picture still takes up an entry, because the box reads by position and a left-out one
// would shift the right option's entries.
DialogueValue pictureOrNone(const std::optional<Picture>& picture) {
    if (picture)
        return *picture;
    return std::monostate{};
}

}  // namespace

DialogueContents ChoiceDialogueBoxCommand::Contents() const {
    // Built entry by entry: brace lists of variants trip a false uninitialised-use warning in GCC 12.
    DialogueContents contents;
    contents.reserve(9);
    // The order is fixed by the indexes the box reads: one key plus two groups of four make nine.
    // The string views are copied into strings, so the contents do not depend on the lifetime of
    // the script text.
    contents.emplace_back(std::string(choiceKeyName));
    contents.emplace_back(std::string(leftlabel));
    contents.emplace_back(leftChoiceNextRowID);
    contents.emplace_back(std::string(leftKeyValue));
    contents.push_back(pictureOrNone(leftSprite));
    contents.emplace_back(std::string(rightlabel));
    contents.emplace_back(rightChoiceNextRowID);
    contents.emplace_back(std::string(rightKeyValue));
    contents.push_back(pictureOrNone(rightSprite));
    return contents;
}

// Only puts the choice up; ending the row is left to ChoiceButton::doChoice after the pick is
// saved.
void ChoiceDialogueBoxCommand::DelayableExecute(engine::Component&) {
    if (DialogueBoxManager* manager = DialogueBoxManager::Instance())
        manager->ShowDialogueText<ChoiceDialogueBox>(Contents());
}

// Only the right value is compared, and everything else falls to the left. With left value "stay"
// for row 10 and right value "go" for row 20, a stored "go" gives 20, while "stay" or an unrelated
// value gives 10. Without an account the stored value counts as empty.
int ChoiceDialogueBoxCommand::StoredBranch() const {
    PlayerAccount* account = PlayerAccount::Instance();
    const std::string stored = account ? account->GetKeyValue(choiceKeyName) : std::string();
    return stored == rightKeyValue ? rightChoiceNextRowID : leftChoiceNextRowID;
}

// Nothing is saved here, so passing over a choice leaves the stored pick unchanged. Unlike a
// press, this does not call PlayRow: it only sets the position, and playing on is left to the
// caller.
void ChoiceDialogueBoxCommand::Skip(engine::Component&) {
    DialogueSystem* system = DialogueSystem::Instance();
    if (!system)
        return;
    system->ConfirmDone();
    system->JumpToRowID(StoredBranch());
}

// A taken option and Skip both confirm the row themselves, in keeping with EndsRow. The delay
// field is inherited from DelayableCommand and has to be listed here like the command's own
// fields.
REGISTER_COMMAND(
    ChoiceDialogueBoxCommand,
    "Puts a two-way choice on screen; the option taken is saved as a story key and its row plays. A "
    "skipped choice takes the branch of the value stored: the right one for rightKeyValue, else the left.",
    KindFlag::EndsRow,
    Field("choiceKeyName", &ChoiceDialogueBoxCommand::choiceKeyName, "the story key of the pick"),
    Field("leftlabel", &ChoiceDialogueBoxCommand::leftlabel, "the left option's text"),
    Field("leftSprite", &ChoiceDialogueBoxCommand::leftSprite, "the left option's picture; null for none"),
    Field("leftChoiceNextRowID", &ChoiceDialogueBoxCommand::leftChoiceNextRowID,
          "the row after the left option"),
    Field("leftKeyValue", &ChoiceDialogueBoxCommand::leftKeyValue, "the value saved for the left option"),
    Field("rightlabel", &ChoiceDialogueBoxCommand::rightlabel, "the right option's text"),
    Field("rightSprite", &ChoiceDialogueBoxCommand::rightSprite, "the right option's picture; null for none"),
    Field("rightChoiceNextRowID", &ChoiceDialogueBoxCommand::rightChoiceNextRowID,
          "the row after the right option"),
    Field("rightKeyValue", &ChoiceDialogueBoxCommand::rightKeyValue, "the value saved for the right option"),
    Field("delay", &ChoiceDialogueBoxCommand::delay, "seconds after the row starts"));

// Both targets are checked because either can be reached, by a press or by a fast-forward.
REGISTER_LINT(ChoiceDialogueBoxCommand, [](const ChoiceDialogueBoxCommand& choice, LintContext& lint) {
    lint.CheckJumpTarget(choice.leftChoiceNextRowID, "leftChoiceNextRowID");
    lint.CheckJumpTarget(choice.rightChoiceNextRowID, "rightChoiceNextRowID");
    lint.RequireAsset(AssetKind::Picture, choice.leftSprite ? choice.leftSprite->name : "", "leftSprite");
    lint.RequireAsset(AssetKind::Picture, choice.rightSprite ? choice.rightSprite->name : "", "rightSprite");
    if (choice.choiceKeyName.empty())
        lint.Warning("is empty: the pick is not kept, and a fast-forward cannot find it again",
                     "choiceKeyName");
    // The two tests are chained, so two empty values give only the first warning although they are
    // also equal. If both values are "yes", a player who took the left option is sent to the right
    // row by a fast-forward, because StoredBranch tests the right value.
    if (choice.rightKeyValue.empty())
        lint.Warning("is empty: a fast-forward over a choice never made takes the right branch",
                     "rightKeyValue");
    else if (choice.rightKeyValue == choice.leftKeyValue)
        lint.Warning("is the same as leftKeyValue: a fast-forward always takes the right branch",
                     "rightKeyValue");
});
