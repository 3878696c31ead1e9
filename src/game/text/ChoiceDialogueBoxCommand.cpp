#include "game/text/ChoiceDialogueBoxCommand.h"

#include "game/account/PlayerAccount.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBoxCommands.h"
#include "game/text/DialogueBoxManager.h"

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

REGISTER_COMMAND(ChoiceDialogueBoxCommand, Field("choiceKeyName", &ChoiceDialogueBoxCommand::choiceKeyName),
                 Field("leftlabel", &ChoiceDialogueBoxCommand::leftlabel),
                 Field("leftSprite", &ChoiceDialogueBoxCommand::leftSprite),
                 Field("leftChoiceNextRowID", &ChoiceDialogueBoxCommand::leftChoiceNextRowID),
                 Field("leftKeyValue", &ChoiceDialogueBoxCommand::leftKeyValue),
                 Field("rightlabel", &ChoiceDialogueBoxCommand::rightlabel),
                 Field("rightSprite", &ChoiceDialogueBoxCommand::rightSprite),
                 Field("rightChoiceNextRowID", &ChoiceDialogueBoxCommand::rightChoiceNextRowID),
                 Field("rightKeyValue", &ChoiceDialogueBoxCommand::rightKeyValue),
                 Field("delay", &ChoiceDialogueBoxCommand::delay));

REGISTER_LINT(ChoiceDialogueBoxCommand, [](const ChoiceDialogueBoxCommand& choice, LintContext& lint) {
    // The row ends when an option is taken.
    lint.EndsRow();
    lint.CheckJumpTarget(choice.leftChoiceNextRowID, "leftChoiceNextRowID");
    lint.CheckJumpTarget(choice.rightChoiceNextRowID, "rightChoiceNextRowID");
    lint.RequireAsset(AssetKind::Picture, choice.leftSprite ? choice.leftSprite->name : "");
    lint.RequireAsset(AssetKind::Picture, choice.rightSprite ? choice.rightSprite->name : "");
    if (choice.choiceKeyName.empty())
        lint.Warning("choiceKeyName is empty: the pick is not kept, and a fast-forward cannot find it again");
    if (choice.rightKeyValue.empty())
        lint.Warning(
            "rightKeyValue is empty: a fast-forward over a choice never made takes the right branch");
    else if (choice.rightKeyValue == choice.leftKeyValue)
        lint.Warning(
            "leftKeyValue and rightKeyValue are the same: a fast-forward always takes the right branch");
});
