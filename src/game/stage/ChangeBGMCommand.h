#pragma once
// Changes the background music from a script row: a cross-fade when played, an instant start on the
// current music player when skipped, so that after fast-forwarding the last skipped change is heard.

#include "engine/audio/AudioClip.h"
#include "game/story/Command.h"

class ChangeBGMCommand : public DelayableCommand {
public:
    engine::AudioClipRef BGMClip;  // none fades the music out

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "ChangeBGMCommand"; }
};
