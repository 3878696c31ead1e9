#pragma once
// Lets the player name their character mid-chapter: a prompt asks for the name, which is saved as the
// story key "PLAYERNAME" with the current chapter (where "<myname>" in later lines reads it); once the
// save is through the row completes itself and the next one plays without a tap. There is no way past
// the prompt without a name: an empty one opens it again. Skipping only completes the row.

#include <string>

#include "engine/Task.h"
#include "game/story/Command.h"

class ChangeNameCommand : public DelayableCommand {
public:
    static constexpr const char* NameKey = "PLAYERNAME";
    static constexpr const char* Placeholder = "Name";
    static constexpr const char* ButtonText = "Confirm";

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "ChangeNameCommand"; }

    // Opens the name prompt; the update task runs on the popup manager's object, so it outlives it.
    static void OpenPrompt();
    static engine::Task doUpdateName(std::string playerName);
};
