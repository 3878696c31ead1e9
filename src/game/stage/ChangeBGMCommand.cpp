#include "game/stage/ChangeBGMCommand.h"

#include "game/stage/AudioClipField.h"
#include "game/stage/SoundManager.h"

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
