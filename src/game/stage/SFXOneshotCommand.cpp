#include "game/stage/SFXOneshotCommand.h"

#include "game/stage/AudioClipField.h"
#include "game/stage/SoundManager.h"

void SFXOneshotCommand::DelayableExecute(engine::Component&) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySFX(sfxClip);
}

REGISTER_COMMAND(SFXOneshotCommand, "Plays a sound effect once.",
                 Field("delay", &SFXOneshotCommand::delay, "seconds after the row starts"),
                 Field("sfxClip", &SFXOneshotCommand::sfxClip, "the sound"));
