/*
 * Turns the present affinity scores into a row jump. Execute and Skip both go through jump(),
 * which calls ConfirmDone and hands DialogueSystem the target that getJumpDesID picks; Execute
 * then also starts playing. The registrations at the end describe the command to scripts and check
 * its targets.
 */
#include "game/affinity/AffinityBranchCommand.h"

#include "engine/Log.h"
#include "game/affinity/Affinity.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"

int AffinityBranchCommand::getJumpDesID() const {
    Affinity* affinity = Affinity::Instance();
    // Without an Affinity instance there are no scores to compare, so slot 0 is taken as if nobody
    // had scored.
    if (!affinity)
        return NextRowIDs.empty() ? -1 : NextRowIDs.front();
    affinity->CheckAll();
    // The strict comparison from 0 keeps slot 0 as the fallback and gives a tie to the lower slot:
    // scores 0, 7, 7 choose slot 1, and scores -2, 0 leave slot 0.
    int best = 0;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < NextRowIDs.size(); ++i) {
        const int score = affinity->GetAffinity(static_cast<int>(i));
        if (score > best) {
            best = score;
            chosen = i;
        }
    }
    if (NextRowIDs.empty()) {
        // Invalid content: there is no slot 0 to fall back on, so play goes on with the next row.
        engine::Log::Error("AffinityBranchCommand has no NextRowIDs; playing on with the next row");
        return -1;
    }
    return NextRowIDs[chosen];
}

void AffinityBranchCommand::jump() const {
    DialogueSystem* system = DialogueSystem::Instance();
    if (!system)
        return;
    system->ConfirmDone();
    system->JumpToRowID(getJumpDesID());
}

void AffinityBranchCommand::Execute(engine::Component&) {
    jump();
    if (DialogueSystem* system = DialogueSystem::Instance())
        system->PlayRow();
}

void AffinityBranchCommand::Skip(engine::Component&) {
    jump();
}

REGISTER_COMMAND(AffinityBranchCommand,
                 "Ends the row and plays at once the row of the character with the highest affinity: the "
                 "first such slot, or slot 0 when nobody scores.",
                 KindFlag::EndsRow,
                 Field("NextRowIDs", &AffinityBranchCommand::NextRowIDs,
                       "one row per character slot, slot 0 (AffinityTarget 1) first; at least one"));

// Which slot wins depends on the scores at play time, so the target of every slot is checked.
REGISTER_LINT(AffinityBranchCommand, [](const AffinityBranchCommand& branch, LintContext& lint) {
    if (branch.NextRowIDs.empty())
        lint.Error("is empty: an affinity branch needs a target for slot 0 at least", "NextRowIDs");
    for (std::size_t i = 0; i < branch.NextRowIDs.size(); ++i)
        lint.CheckJumpTarget(branch.NextRowIDs[i], "NextRowIDs[" + std::to_string(i) + "]");
});
