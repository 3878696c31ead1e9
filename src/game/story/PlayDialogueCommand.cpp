#include "game/story/PlayDialogueCommand.h"

#include "game/story/DialogueSystem.h"

// Nothing here confirms the calling row, so RowDone is not raised for it.
void PlayDialogueCommand::Execute(engine::Component&) {
    if (auto* system = DialogueSystem::Instance())
        system->PlayDialog(script.script, 0);
}

void PlayDialogueCommand::Skip(engine::Component&) {
    // Playing the first row here would leave its line end running, to confirm a later row a second time.
    if (auto* system = DialogueSystem::Instance()) {
        system->dialogText = script.script;
        system->SetCurrentRowIndex(0);
    }
}

REGISTER_COMMAND(PlayDialogueCommand,
                 "Goes on with the first row of another script, at once and in the same row run.",
                 KindFlag::EndsRow,
                 Field("script", &PlayDialogueCommand::script,
                       "the file name of a script in the same folder, with or without \".json\""));
