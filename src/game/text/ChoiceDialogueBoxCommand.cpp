#include "game/text/ChoiceDialogueBoxCommand.h"

#include "game/account/PlayerAccount.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBoxCommands.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/MarkupCheck.h"

namespace {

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
    contents.emplace_back(choiceKeyName);
    contents.emplace_back(leftlabel);
    contents.emplace_back(leftChoiceNextRowID);
    contents.emplace_back(leftKeyValue);
    contents.push_back(pictureOrNone(leftSprite));
    contents.emplace_back(rightlabel);
    contents.emplace_back(rightChoiceNextRowID);
    contents.emplace_back(rightKeyValue);
    contents.push_back(pictureOrNone(rightSprite));
    return contents;
}

void ChoiceDialogueBoxCommand::DelayableExecute(engine::Component&) {
    if (DialogueBoxManager* manager = DialogueBoxManager::Instance())
        manager->ShowDialogueText<ChoiceDialogueBox>(Contents());
}

int ChoiceDialogueBoxCommand::StoredBranch() const {
    PlayerAccount* account = PlayerAccount::Instance();
    const std::string stored = account ? account->GetKeyValue(choiceKeyName) : std::string();
    return stored == rightKeyValue ? rightChoiceNextRowID : leftChoiceNextRowID;
}

void ChoiceDialogueBoxCommand::Skip(engine::Component&) {
    DialogueSystem* system = DialogueSystem::Instance();
    if (!system)
        return;
    system->ConfirmDone();
    if (DialogueScript* script = system->dialogText)
        if (const int index = script->GetIndexByID(StoredBranch()); index >= 0)
            system->SetCurrentRowIndex(index);
}

// The row ends when an option is taken.
REGISTER_COMMAND(
    ChoiceDialogueBoxCommand,
    "Offers a choice of two options; the one taken is stored under a story key and playback goes on at its "
    "row.",
    KindFlag::EndsRow,
    Field("choiceKeyName", &ChoiceDialogueBoxCommand::choiceKeyName, "the story key that records the pick"),
    Field("leftlabel", &ChoiceDialogueBoxCommand::leftlabel, "the text of the left option"),
    Field("leftSprite", &ChoiceDialogueBoxCommand::leftSprite,
          "the picture of the left option; null for none"),
    Field("leftChoiceNextRowID", &ChoiceDialogueBoxCommand::leftChoiceNextRowID,
          "the row to go on at after the left option"),
    Field("leftKeyValue", &ChoiceDialogueBoxCommand::leftKeyValue,
          "the value stored under `choiceKeyName` when the left option is taken"),
    Field("rightlabel", &ChoiceDialogueBoxCommand::rightlabel, "the text of the right option"),
    Field("rightSprite", &ChoiceDialogueBoxCommand::rightSprite,
          "the picture of the right option; null for none"),
    Field("rightChoiceNextRowID", &ChoiceDialogueBoxCommand::rightChoiceNextRowID,
          "the row to go on at after the right option"),
    Field("rightKeyValue", &ChoiceDialogueBoxCommand::rightKeyValue,
          "the value stored when the right option is taken; a fast-forward takes the right branch when the "
          "key holds it, the left one otherwise"),
    Field("delay", &ChoiceDialogueBoxCommand::delay, "seconds after the row starts"));

REGISTER_LINT(ChoiceDialogueBoxCommand, [](const ChoiceDialogueBoxCommand& choice, LintContext& lint) {
    lint.CheckJumpTarget(choice.leftChoiceNextRowID, "leftChoiceNextRowID");
    lint.CheckJumpTarget(choice.rightChoiceNextRowID, "rightChoiceNextRowID");
    LintMarkup(lint, choice.leftlabel, "leftlabel");
    LintMarkup(lint, choice.rightlabel, "rightlabel");
    lint.RequireAsset(AssetKind::Picture, choice.leftSprite ? choice.leftSprite->name : "", "leftSprite");
    lint.RequireAsset(AssetKind::Picture, choice.rightSprite ? choice.rightSprite->name : "", "rightSprite");
    if (choice.choiceKeyName.empty())
        lint.Warning("is empty: the pick is not kept, and a fast-forward cannot find it again",
                     "choiceKeyName");
    if (choice.rightKeyValue.empty())
        lint.Warning("is empty: a fast-forward over a choice never made takes the right branch",
                     "rightKeyValue");
    else if (choice.rightKeyValue == choice.leftKeyValue)
        lint.Warning("is the same as leftKeyValue: a fast-forward always takes the right branch",
                     "rightKeyValue");
});
