#include "game/stage/ChangeBGMCommand.h"

#include "game/stage/AudioClipField.h"
#include "game/stage/SoundManager.h"
#include "game/story/ScriptLint.h"

void ChangeBGMCommand::DelayableExecute(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->ChangeBGMusic(BGMClip, -1);
}

void ChangeBGMCommand::Skip(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->ForcePlayBGM(BGMClip, -1);
}

REGISTER_COMMAND(ChangeBGMCommand, Field("delay", &ChangeBGMCommand::delay),
                 Field("BGMClip", &ChangeBGMCommand::BGMClip));

REGISTER_LINT(ChangeBGMCommand, [](const ChangeBGMCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Sound, command.BGMClip ? command.BGMClip->name : "");
});
