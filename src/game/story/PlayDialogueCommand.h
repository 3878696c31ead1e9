#pragma once
// Switches playback to another script: its first row plays at once, in the same row run. A fast-forward
// only moves on to that row and goes on skipping from there.

#include "game/story/Command.h"
#include "game/story/CommandRegistry.h"

class PlayDialogueCommand : public Command {
public:
    ScriptRef script;

    void Execute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "PlayDialogueCommand"; }
};
