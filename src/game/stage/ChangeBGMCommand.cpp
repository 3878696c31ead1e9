/*
 * Passes the row's clip to the sound manager, by one call when played and another when skipped;
 * without a manager neither does anything.
 */
#include "game/stage/ChangeBGMCommand.h"

#include "game/stage/AudioClipField.h"
#include "game/stage/SoundManager.h"
#include "game/story/ScriptLint.h"

void ChangeBGMCommand::DelayableExecute(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->ChangeBGMusic(BGMClip, -1);
}

// Starts the clip without a cross-fade, so a run of skipped rows does not pile up fades.
void ChangeBGMCommand::Skip(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->ForcePlayBGM(BGMClip, -1);
}

REGISTER_COMMAND(ChangeBGMCommand, "Cross-fades the background music to another clip, or fades it out.",
                 Field("delay", &ChangeBGMCommand::delay, "seconds after the row starts"),
                 Field("BGMClip", &ChangeBGMCommand::BGMClip, "the music; null fades the music out"));

REGISTER_LINT(ChangeBGMCommand, [](const ChangeBGMCommand& command, LintContext& lint) {
    // A null clip has no name to read, so the check gets an empty one.
    lint.RequireAsset(AssetKind::Sound, command.BGMClip ? command.BGMClip->name : "", "BGMClip");
});
