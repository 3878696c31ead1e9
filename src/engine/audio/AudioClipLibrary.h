#pragma once
// The process-wide table of clips by asset name, which scripts and scenes resolve their sound names
// through. Content loading registers the clips it opens; a name nobody registered still resolves, to a
// clip of unknown length, so that stories run without their sound files. Each new engine starts empty.

#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClipLibrary {
public:
    // Replaces any clip registered under the same name; a null clip or an empty name is ignored.
    static void Register(AudioClipRef clip);
    // nullptr when the name is not registered.
    static AudioClipRef Find(std::string_view name);
    // The registered clip, or a new one of unknown length registered under that name, so that every
    // later lookup gets the same clip. An empty name is no clip.
    static AudioClipRef Resolve(std::string_view name);
    static void Clear();
};

}  // namespace engine
