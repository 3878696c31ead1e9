#pragma once
// Steps a harness frame by frame while requests to loopback peers run: between frames it waits briefly
// for socket activity, so that a reply arrives within a few frames of game time whatever the machine's
// load. Bounded by a number of frames.

#include <functional>

#include "engine/Harness.h"
#include "engine/net/HttpClient.h"

namespace engine {

// Runs frames until `done` holds (checked before each frame), at most `maxFrames`; returns whether it held.
inline bool StepUntilWithLoopback(Harness& h, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        HttpClient::Current().WaitForActivity(20);
        h.Step();
    }
    return done();
}

}  // namespace engine
