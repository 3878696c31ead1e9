#pragma once
// Branches a row on affinity: one target row per character slot, and the slot with the highest
// positive score wins (the lower slot on a tie, slot 0 when no score is above 0). It ends its row and
// plays the branch at once, never waiting for a tap.

#include <vector>

#include "game/story/Command.h"

class AffinityBranchCommand : public Command {
public:
    std::vector<int> NextRowIDs;  // slot 0 first; at least one entry

    void Execute(engine::Component& host) override;
    // The same jump without playing the branch.
    void Skip(engine::Component& host) override;
    // Evaluates affinity and returns the winning slot's target; -1 (no jump) without targets.
    int getJumpDesID() const;
    const char* TypeName() const override { return "AffinityBranchCommand"; }

private:
    void jump() const;
};
