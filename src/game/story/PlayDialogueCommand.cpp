#include "game/story/PlayDialogueCommand.h"

#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLint.h"

void PlayDialogueCommand::Execute(engine::Component&) {
    if (auto* system = DialogueSystem::Instance())
        system->PlayDialog(script.script, 0);
}

REGISTER_COMMAND(PlayDialogueCommand, Field("script", &PlayDialogueCommand::script));

REGISTER_LINT(PlayDialogueCommand, [](const PlayDialogueCommand&, LintContext& lint) { lint.EndsRow(); });
