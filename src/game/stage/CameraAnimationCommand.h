#pragma once
// Plays a camera animation clip from a script row, the same way whether played or fast-forwarded. The
// clip is named in the script and found through the camera manager's clip resolver when the command
// runs; an unknown name logs a warning and leaves the animation as it is.

#include <string>
#include <string_view>

#include "game/story/Command.h"

class CameraAnimationCommand : public DelayableCommand {
public:
    // A clip name; "" (or null in a script) plays an empty clip, which moves nothing.
    std::string_view CameraAnimationClip;

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "CameraAnimationCommand"; }
};
