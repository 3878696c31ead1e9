#pragma once
// Plays a sound effect from a script row. Fast-forwarding plays nothing: a skipped effect is simply
// not heard.

#include "engine/audio/AudioClip.h"
#include "game/story/Command.h"

class SFXOneshotCommand : public DelayableCommand {
public:
    engine::AudioClipRef sfxClip;

    void DelayableExecute(engine::Component& host) override;
    const char* TypeName() const override { return "SFXOneshotCommand"; }
};
