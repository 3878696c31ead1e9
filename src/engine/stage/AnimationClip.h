#pragma once
// A keyframed clip for the Animator: an optional track each for local position, local scale and zoom (a
// camera's orthographic size), sampled by time. Clips are content, read from JSON; a clip only holds and
// samples its keys, the Animator applies them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class Interpolation {
    Linear,
    Step,    // holds each key's value until the next key
    Smooth,  // eases in and out between keys (smoothstep)
};

template <class T>
struct Keyframe {
    float time = 0;  // seconds from the clip's start
    T value{};
};

template <class T>
struct AnimationTrack {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe<T>> keys;  // at least one, in non-decreasing time

    // Before the first key the first value, after the last the last; keys at the same time make a jump.
    T Sample(float time) const;
};

class AnimationClip {
public:
    std::string name;
    // Seconds; a looping clip wraps here. Defaults to the time of the last key.
    float length = 0;
    bool loop = false;
    std::optional<AnimationTrack<Vec3>> position;
    std::optional<AnimationTrack<Vec3>> scale;
    std::optional<AnimationTrack<float>> zoom;

    bool HasTracks() const { return position || scale || zoom; }
    // The clip's own time for a time since it started: wrapped when looping, else held at the length.
    float LocalTime(double secondsSincePlay) const;

    // Reads a clip; on failure returns nothing and sets `error` to a line that names the field.
    static std::optional<AnimationClip> FromJson(std::string_view json, std::string& error);
};

extern template struct AnimationTrack<float>;
extern template struct AnimationTrack<Vec3>;

}  // namespace engine
