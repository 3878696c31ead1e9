/*
 * Passes the row's clip to the sound manager when the base class calls DelayableExecute; without a
 * manager nothing plays.
 */
#include "game/stage/SFXOneshotCommand.h"

#include "game/stage/AudioClipField.h"
#include "game/stage/SoundManager.h"
#include "game/story/ScriptLint.h"

void SFXOneshotCommand::DelayableExecute(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySFX(sfxClip);
}

REGISTER_COMMAND(SFXOneshotCommand, "Plays a sound effect once.",
                 Field("delay", &SFXOneshotCommand::delay, "seconds after the row starts"),
                 Field("sfxClip", &SFXOneshotCommand::sfxClip, "the sound"));

REGISTER_LINT(SFXOneshotCommand, [](const SFXOneshotCommand& command, LintContext& lint) {
    // An unset clip goes to the check as an empty name, because its name cannot be read through a
    // null reference.
    lint.RequireAsset(AssetKind::Sound, command.sfxClip ? command.sfxClip->name : "", "sfxClip");
});
