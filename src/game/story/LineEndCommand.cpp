/*
 * Confirms the current row, moves playback to a jump target if one applies, and with autoNext
 * plays on at once. DelayableExecute goes through Skip, so playing and fast-forwarding choose the
 * next row by the same rule. The target depends on the account's story key as it stands at that
 * moment. The rest describes the command's fields to the registry and checks its jumps.
 */
#include "game/story/LineEndCommand.h"

#include <algorithm>

#include "game/account/PlayerAccount.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"

// A matching map replaces nextDesID even with a negative DesID, which JumpToRowID then ignores.
// With nextDesID 5 and one map from "a" to 20, the value "a" gives 20 and "b" gives 5.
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

// PlayRow must come after Skip, which settles the index it plays. While the calling row is still
// running, it stacks the next row instead of nesting.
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
    // ConfirmDone steps to the next position and the jump then overrides it. From position 3 with
    // a target at 8, the index goes to 4, then 8; the other way round it would end at 9.
    system->ConfirmDone();
    system->JumpToRowID(getJumpDesID());
}

namespace {

using JumpMap = LineEndCommand::JumpMap;

const FieldSpec kJumpMapFields[] = {
    RecordField("Value", &JumpMap::Value, "a value of the story key"),
    RecordField("DesID", &JumpMap::DesID, "the row to jump to when the key has that value"),
};

// Jumps that can never be taken: to rows the script does not have, or from its last row, whose line end
// ends the script before the jump is applied.
void checkJumps(const LineEndCommand& lineEnd, LintContext& lint) {
    // Maps count only with a key, since getJumpDesID ignores them without one.
    const bool mapsJump =
        !lineEnd.conditionalKey.empty() && std::any_of(lineEnd.jumpMaps.begin(), lineEnd.jumpMaps.end(),
                                                       [](const JumpMap& map) { return map.DesID >= 0; });
    if (lint.IsLastRow() && (lineEnd.nextDesID >= 0 || mapsJump)) {
        lint.Warning("jumps from the last row, which is never taken: the line end ends the script first",
                     lineEnd.nextDesID >= 0 ? "nextDesID" : "jumpMaps");
        return;
    }
    lint.CheckJumpTarget(lineEnd.nextDesID, "nextDesID");
    // Every script load runs this: the field's name is made only for a target that needs a message.
    for (std::size_t i = 0; i < lineEnd.jumpMaps.size(); ++i)
        if (const int target = lineEnd.jumpMaps[i].DesID;
            target != -1 && (target < 0 || lint.Script().GetIndexByID(target) < 0))
            lint.CheckJumpTarget(target, "jumpMaps[" + std::to_string(i) + "].DesID");
}

}  // namespace

// This has to stand before the registration below, which uses the type for jumpMaps. All four
// functions share one field table, so reading, writing and documentation agree.
template <>
struct FieldType<JumpMap> {
    static bool Read(JsonValue v, JumpMap& out, ReadContext& ctx) {
        return ReadRecord(v, &out, kJumpMapFields, ctx);
    }
    static std::string Doc() { return RecordDoc(kJumpMapFields); }
    static std::string Schema() { return RecordSchema(kJumpMapFields); }
    static std::string Json(const JumpMap& value) { return RecordJson(&value, kJumpMapFields); }
};

REGISTER_COMMAND(
    LineEndCommand,
    "Ends the row `delay` seconds after it started; may then jump to a row chosen by a story key "
    "and play the next row at once.",
    KindFlag::EndsRow, Field("delay", &LineEndCommand::delay, "seconds from the row's start to its end"),
    Field("auto", &LineEndCommand::autoNext, "play the next row at once, without waiting for a tap"),
    Field("conditionalKey", &LineEndCommand::conditionalKey,
          "the story key whose value picks a jump from `jumpMaps`; empty for none"),
    Field("jumpMaps", &LineEndCommand::jumpMaps, "value-to-row pairs, tested in order; the last match wins"),
    Field("nextDesID", &LineEndCommand::nextDesID,
          "the row to jump to when no map applies; -1 for the next row by position"));

REGISTER_LINT(LineEndCommand, checkJumps);
