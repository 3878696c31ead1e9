#include "game/stage/SFXOneshotCommand.h"

#include "game/stage/AudioClipField.h"
#include "game/stage/SoundManager.h"

void SFXOneshotCommand::DelayableExecute(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySFX(sfxClip);
}

REGISTER_COMMAND(SFXOneshotCommand, Field("delay", &SFXOneshotCommand::delay),
                 Field("sfxClip", &SFXOneshotCommand::sfxClip));
