/*
 * Turns JSON into clips and samples them. FromJson parses the text and passes it to Reader, which
 * checks each field and stops at the first error, so a returned clip has tracks with at least one
 * key, in time order. Playback relies on that: LocalTime maps elapsed seconds into the clip, and
 * each track's Sample then finds the keys around that time by binary search.
 */
#include "engine/stage/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/stage/ContentJson.h"

namespace engine {

// Finds the first key strictly later than the time and blends from the key before it. With keys at
// 0, 1, 1 and 2, time 1 gives the second key at 1, which is how equal times make a jump.
template <class T>
T AnimationTrack<T>::Sample(float time) const {
    if (keys.empty())
        return T{};
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe<T>& key) { return t < key.time; });
    if (next == keys.begin())
        return keys.front().value;
    if (next == keys.end())
        return keys.back().value;
    const Keyframe<T>& a = *(next - 1);
    const Keyframe<T>& b = *next;
    if (interpolation == Interpolation::Step)
        return a.value;
    // The search guarantees a.time <= time < b.time, so the divisor is above zero and u lies in
    // 0..1. Keys at 1 and 3 sampled at 1.5 give u = 0.25, which Smooth turns into 0.15625.
    float u = (time - a.time) / (b.time - a.time);
    if (interpolation == Interpolation::Smooth)
        u = u * u * (3 - 2 * u);
    return Lerp(a.value, b.value, u);
}

// The header declares these two instantiations extern and Sample is defined only here, so a track
// of another value type needs its own line in both places.
template struct AnimationTrack<float>;
template struct AnimationTrack<Vec3>;

float AnimationClip::LocalTime(double secondsSincePlay) const {
    // Also keeps a zero length away from the fmod below.
    if (length <= 0)
        return 0;
    if (!loop)
        return static_cast<float>(std::clamp(secondsSincePlay, 0.0, static_cast<double>(length)));
    // fmod keeps the sign of its first argument, so a clip played backwards needs the correction:
    // with length 2, -0.5 becomes 1.5. A time of exactly 2 wraps to 0.
    double wrapped = std::fmod(secondsSincePlay, static_cast<double>(length));
    if (wrapped < 0)
        wrapped += length;
    return static_cast<float>(wrapped);
}

namespace {

using nlohmann::json;

// The readValue overloads let the one readTrack template serve both number and vector tracks. Each
// reading method returns false on failure, and callers pass that straight up.
struct Reader : ContentJsonReader {
    bool readValue(const json& node, const std::string& path, float& out) {
        return readNumber(node, path, out);
    }

    // A vector of two or three numbers; a missing z is 0.
    bool readValue(const json& node, const std::string& path, Vec3& out) {
        if (!node.is_array() || node.size() < 2 || node.size() > 3 ||
            !std::all_of(node.begin(), node.end(), [](const json& n) { return n.is_number(); }))
            return fail(path, "expected an array of 2 or 3 numbers");
        out = {node[0].get<float>(), node[1].get<float>(), node.size() == 3 ? node[2].get<float>() : 0.0f};
        return true;
    }

    template <class T>
    bool readTrack(const json& node, const std::string& path, std::optional<AnimationTrack<T>>& out) {
        if (!node.is_object())
            return fail(path, "expected an object with \"keys\"");
        // Filled locally and moved to the output only at the end, so a failed read leaves the
        // output as it was.
        AnimationTrack<T> track;
        if (auto it = node.find("interpolation"); it != node.end()) {
            // A mode that is not a string becomes empty text, which matches no name below and
            // fails with the same message.
            std::string mode = it->is_string() ? it->get<std::string>() : std::string();
            if (mode == "linear")
                track.interpolation = Interpolation::Linear;
            else if (mode == "step")
                track.interpolation = Interpolation::Step;
            else if (mode == "smooth")
                track.interpolation = Interpolation::Smooth;
            else
                return fail(path + ".interpolation", "expected \"linear\", \"step\" or \"smooth\"");
        }
        auto keys = node.find("keys");
        if (keys == node.end() || !keys->is_array() || keys->empty())
            return fail(path + ".keys", "expected a non-empty array of keys");
        for (std::size_t i = 0; i < keys->size(); ++i) {
            const json& key = (*keys)[i];
            std::string at = path + ".keys[" + std::to_string(i) + "]";
            if (!key.is_object())
                return fail(at, "expected an object with \"time\" and \"value\"");
            Keyframe<T> frame;
            auto time = key.find("time");
            if (time == key.end())
                return fail(at + ".time", "missing");
            if (!readValue(*time, at + ".time", frame.time))
                return false;
            if (frame.time < 0)
                return fail(at + ".time", "must not be negative");
            // Only a step backwards is refused; equal times pass.
            if (!track.keys.empty() && frame.time < track.keys.back().time)
                return fail(at + ".time", "keys must be in time order");
            auto value = key.find("value");
            if (value == key.end())
                return fail(at + ".value", "missing");
            if (!readValue(*value, at + ".value", frame.value))
                return false;
            track.keys.push_back(frame);
        }
        out = std::move(track);
        return true;
    }

    bool readClip(const json& root, AnimationClip& clip) {
        if (!root.is_object())
            return fail("clip", "expected an object");
        if (auto it = root.find("name"); it != root.end()) {
            if (!it->is_string())
                return fail("name", "expected a string");
            clip.name = it->get<std::string>();
        }
        if (auto it = root.find("loop"); it != root.end()) {
            if (!it->is_boolean())
                return fail("loop", "expected true or false");
            clip.loop = it->get<bool>();
        }
        auto tracks = root.find("tracks");
        if (tracks == root.end() || !tracks->is_object())
            return fail("tracks", "expected an object of tracks");
        float lastKey = 0;
        for (const auto& [trackName, node] : tracks->items()) {
            std::string path = "tracks." + trackName;
            bool ok = true;
            if (trackName == "position")
                ok = readTrack(node, path, clip.position);
            else if (trackName == "scale")
                ok = readTrack(node, path, clip.scale);
            else if (trackName == "zoom")
                ok = readTrack(node, path, clip.zoom);
            else
                return fail(path, "unknown track (expected position, scale or zoom)");
            if (!ok)
                return false;
        }
        // readTrack accepts no empty key list, so back() is valid here, and with keys in order it
        // is the track's latest.
        if (clip.position)
            lastKey = std::max(lastKey, clip.position->keys.back().time);
        if (clip.scale)
            lastKey = std::max(lastKey, clip.scale->keys.back().time);
        if (clip.zoom)
            lastKey = std::max(lastKey, clip.zoom->keys.back().time);
        // The default goes in first and an explicit length replaces it. With a last key at 2, a
        // length of 3 holds the final value for a second before the end, while a length of 1 ends
        // the clip before that key.
        clip.length = lastKey;
        if (auto it = root.find("length"); it != root.end()) {
            if (!readValue(*it, "length", clip.length))
                return false;
            if (clip.length < 0)
                return fail("length", "must not be negative");
        }
        return true;
    }
};

}  // namespace

std::optional<AnimationClip> AnimationClip::FromJson(std::string_view text, std::string& error) {
    std::optional<json> root = ParseContentJson(text, error);
    if (!root)
        return std::nullopt;
    AnimationClip clip;
    Reader reader{{error}};
    if (!reader.readClip(*root, clip))
        return std::nullopt;
    error.clear();
    return clip;
}

}  // namespace engine
