#pragma once
// A sound as the game refers to it: a name and, when known, its length. Clips are shared and never
// change once made, so a reference compares equal exactly when it names the same loaded sound. Decoded
// samples belong to the audio backend, not here.

#include <memory>
#include <string>

namespace engine {

struct AudioClip {
    std::string name;
    double length = 0;  // seconds; 0 when unknown
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

inline AudioClipRef MakeAudioClip(std::string name, double lengthSeconds = 0) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), lengthSeconds});
}

}  // namespace engine
