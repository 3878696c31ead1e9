#include "game/text/Shortcut_ChatCommand.h"

#include "game/stage/VNCharacterManager.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"
#include "game/text/ChatDialogueBox.h"
#include "game/text/DialogueBoxManager.h"

void Shortcut_ChatCommand::Execute(engine::Component&) {
    if (DialogueBoxManager* manager = DialogueBoxManager::Instance()) {
        DialogueContents contents;
        contents.reserve(2);
        contents.emplace_back(std::string(message));
        contents.emplace_back(std::string(title));
        manager->ShowDialogueText<ChatDialogueBox>(contents);
    }
    if (VNCharacterManager* characters = VNCharacterManager::Instance())
        characters->SetPosition(charID, position, distance, MoveSeconds);
}

REGISTER_COMMAND(Shortcut_ChatCommand, Field("title", &Shortcut_ChatCommand::title),
                 Field("message", &Shortcut_ChatCommand::message),
                 Field("charID", &Shortcut_ChatCommand::charID),
                 Field("position", &Shortcut_ChatCommand::position),
                 Field("distance", &Shortcut_ChatCommand::distance));

REGISTER_LINT(Shortcut_ChatCommand, [](const Shortcut_ChatCommand& command, LintContext& lint) {
    lint.RequireKnown("character", command.charID, "charID", "nobody is placed");
});
