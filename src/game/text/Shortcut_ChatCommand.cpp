/*
 * Carries out one script row as two independent steps, a chat line and a figure move, so either
 * still happens when the other's manager is absent. The registration gives the fields their names,
 * hints and limits, and the lint rule checks the same fields for an unknown figure and for markup
 * mistakes.
 */
#include "game/text/Shortcut_ChatCommand.h"

#include "game/stage/VNCharacterCommands.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"
#include "game/text/ChatDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/MarkupCheck.h"

void Shortcut_ChatCommand::Execute(engine::Component&) {
    if (DialogueBoxManager* manager = DialogueBoxManager::Instance()) {
        DialogueContents contents;
        contents.reserve(2);
        // The contents are positional: the message is entry 0 and the speaker's name entry 1. No
        // further entry is passed.
        contents.emplace_back(std::string(message));
        contents.emplace_back(std::string(title));
        manager->ShowDialogueText<ChatDialogueBox>(contents);
    }
    // Uses the figure's new slot and distance as given; MoveSeconds is fixed, so a script cannot
    // change the slide's pace.
    if (VNCharacterManager* characters = VNCharacterManager::Instance())
        characters->SetPosition(charID, position, distance, MoveSeconds);
}

REGISTER_COMMAND(Shortcut_ChatCommand,
                 "Shows a chat line and slides a loaded figure to a slot, in one command.",
                 Field("title", &Shortcut_ChatCommand::title, "the speaker's name"),
                 Field("message", &Shortcut_ChatCommand::message, "the line, with text tags"),
                 Field("charID", &Shortcut_ChatCommand::charID, "the id of the figure to place"),
                 Field("position", &Shortcut_ChatCommand::position, "the slot, 0 to 4 from the left")
                     .Between(0, kStageSlotCount - 1),
                 Field("distance", &Shortcut_ChatCommand::distance,
                       "how far back the figure stands: 1 at the front"));

REGISTER_LINT(Shortcut_ChatCommand, [](const Shortcut_ChatCommand& command, LintContext& lint) {
    lint.RequireKnown("character", command.charID, "charID", "nobody is placed");
    LintMarkup(lint, command.title, "title");
    LintMarkup(lint, command.message, "message");
});
