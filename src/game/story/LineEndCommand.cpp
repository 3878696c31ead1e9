#include "game/story/LineEndCommand.h"

#include "game/account/PlayerAccount.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"

int LineEndCommand::getJumpDesID() const {
    int result = nextDesID;
    if (conditionalKey.empty())
        return result;
    PlayerAccount* account = PlayerAccount::Instance();
    if (!account || account->UserID().empty())
        return result;
    const std::string value = account->GetKeyValue(conditionalKey);
    // Every match counts; the last one wins.
    for (auto& map : jumpMaps)
        if (map.Value == value)
            result = map.DesID;
    return result;
}

void LineEndCommand::DelayableExecute(engine::Component& host) {
    Skip(host);
    if (autoNext)
        if (auto* system = DialogueSystem::Instance())
            system->PlayRow();
}

void LineEndCommand::Skip(engine::Component&) {
    DialogueSystem* system = DialogueSystem::Instance();
    if (!system)
        return;
    system->ConfirmDone();
    system->JumpToRowID(getJumpDesID());
}

bool ReadValue(JsonValue& v, LineEndCommand::JumpMap& out, FieldContext& ctx) {
    return ReadObject<LineEndCommand::JumpMap>(
        v, out, ctx,
        {FieldOf<LineEndCommand::JumpMap>("Value", &LineEndCommand::JumpMap::Value),
         FieldOf<LineEndCommand::JumpMap>("DesID", &LineEndCommand::JumpMap::DesID)});
}

REGISTER_COMMAND(LineEndCommand, Field("delay", &LineEndCommand::delay),
                 Field("auto", &LineEndCommand::autoNext),
                 Field("conditionalKey", &LineEndCommand::conditionalKey),
                 Field("jumpMaps", &LineEndCommand::jumpMaps),
                 Field("nextDesID", &LineEndCommand::nextDesID));

REGISTER_LINT(LineEndCommand, [](const LineEndCommand& end, LintContext& lint) {
    lint.EndsRow();
    lint.CheckJumpTarget(end.nextDesID, "nextDesID");
    for (std::size_t i = 0; i < end.jumpMaps.size(); ++i)
        lint.CheckJumpTarget(end.jumpMaps[i].DesID, "jumpMaps[" + std::to_string(i) + "].DesID");
});
