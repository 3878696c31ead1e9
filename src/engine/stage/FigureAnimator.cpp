/*
 * Turns the animations on a component's tracks, plus its skin, into one pose per layer. SetFigure
 * builds the pose list in draw order and poseOfLayer, the map from a layer's index to its pose;
 * Evaluate relies on both matching the current figure. Setting or clearing a track, changing the
 * skin and the frame update all end in Evaluate, which starts again from the layers' own values,
 * so no pose depends on the frame before.
 */
#include "engine/stage/FigureAnimator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {

// CurrentAnimation returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNone;

// Maps the unwrapped seconds of a track to a time within the animation: with a duration of 2, 5
// seconds gives 1 when looping and 2 when not.
float localTime(const FigureAnimation& animation, bool loop, double seconds) {
    double duration = animation.duration;
    if (duration <= 0)
        return 0;
    if (!loop)
        return static_cast<float>(std::clamp(seconds, 0.0, duration));
    // fmod keeps the sign of its first argument, and a negative timeScale can take seconds below
    // 0: -0.5 with a duration of 2 becomes 1.5.
    double wrapped = std::fmod(seconds, duration);
    return static_cast<float>(wrapped < 0 ? wrapped + duration : wrapped);
}

}  // namespace

void FigureAnimator::SetFigure(std::shared_ptr<const FigureAsset> value) {
    figure = std::move(value);
    skin.clear();
    // The tracks point into the figure just replaced, which may be gone by now, so they are reset
    // before anything evaluates.
    for (TrackState& t : tracks)
        t = {};
    poses.clear();
    poseOfLayer.clear();
    if (figure) {
        const auto& layers = figure->layers;
        std::vector<std::size_t> order(layers.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return layers[a].order < layers[b].order; });
        // The inverse of `order`: layers with orders 2, 3, 1 sort to indices 2, 0, 1, so
        // poseOfLayer becomes 1, 2, 0.
        poseOfLayer.resize(layers.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const FigureLayer& layer = layers[order[i]];
            poses.push_back({layer.name, layer.sprite, layer.offset, {1, 1}, 1, layer.order});
            poseOfLayer[order[i]] = i;
        }
        skin = figure->defaultSkin;
        // The default loops whatever its own loop flag says; if the lookup finds nothing, every
        // track stays idle.
        if (const FigureAnimation* idle = figure->FindAnimation(figure->defaultAnimation))
            tracks[0] = {idle, true, 0};
    }
    Evaluate();
}

const FigureAnimation* FigureAnimator::FindAnimation(const std::string& name) const {
    return figure ? figure->FindAnimation(name) : nullptr;
}

std::string FigureAnimator::describe() const {
    return figure ? "Figure '" + figure->id + "'" : "FigureAnimator on '" + gameObject()->Name() + "'";
}

bool FigureAnimator::validTrack(int track, const char* what) const {
    if (track >= 0 && track < TrackCount)
        return true;
    Log::Warning(describe() + ": " + what + " on track " + std::to_string(track) + ", which does not exist");
    return false;
}

bool FigureAnimator::SetAnimation(int track, const std::string& name, bool loop) {
    if (!validTrack(track, "cannot set an animation"))
        return false;
    const FigureAnimation* animation = FindAnimation(name);
    if (!animation) {
        Log::Warning(describe() + " has no animation '" + name + "'");
        return false;
    }
    tracks[track] = {animation, loop, 0};
    Evaluate();
    return true;
}

void FigureAnimator::ClearTrack(int track) {
    if (!validTrack(track, "cannot clear"))
        return;
    tracks[track] = {};
    Evaluate();
}

bool FigureAnimator::SetSkin(const std::string& name) {
    // The empty name passes even without a figure; any other name needs a figure that has it.
    if (!name.empty() && !(figure && figure->HasSkin(name))) {
        Log::Warning(describe() + " has no skin '" + name + "'");
        return false;
    }
    skin = name;
    Evaluate();
    return true;
}

const std::string& FigureAnimator::CurrentAnimation(int track) const {
    if (track < 0 || track >= TrackCount || !tracks[track].animation)
        return kNone;
    return tracks[track].animation->name;
}

float FigureAnimator::TrackTime(int track) const {
    if (track < 0 || track >= TrackCount || !tracks[track].animation)
        return 0;
    const TrackState& t = tracks[track];
    return localTime(*t.animation, t.loop, t.seconds);
}

void FigureAnimator::Evaluate() {
    if (!figure)
        return;
    const auto& layers = figure->layers;
    const std::map<std::string, std::string>* skinSprites = nullptr;
    if (auto it = figure->skins.find(skin); it != figure->skins.end())
        skinSprites = &it->second;
    // Resets every layer first, so a cleared track or a dropped skin leaves nothing behind.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        FigureLayerPose& pose = poses[poseOfLayer[i]];
        pose.offset = layers[i].offset;
        pose.scale = {1, 1};
        pose.alpha = 1;
        pose.sprite = layers[i].sprite;
        if (skinSprites)
            if (auto swap = skinSprites->find(layers[i].name); swap != skinSprites->end())
                pose.sprite = swap->second;
    }
    // Tracks run from low to high and overwrite rather than blend: a higher track's key offset of
    // 0 puts the layer back at its own offset, whatever a lower track did. The sprite is left to
    // the skin.
    for (const TrackState& t : tracks) {
        if (!t.animation)
            continue;
        float time = localTime(*t.animation, t.loop, t.seconds);
        for (const FigureTrack& track : t.animation->tracks) {
            FigureKey key = track.Sample(time);
            FigureLayerPose& pose = poses[poseOfLayer[track.layerIndex]];
            pose.offset = layers[track.layerIndex].offset + key.offset;
            pose.scale = key.scale;
            pose.alpha = key.alpha;
        }
    }
}

void FigureAnimator::Update() {
    double step = engine().deltaTime() * static_cast<double>(timeScale);
    for (TrackState& t : tracks)
        if (t.animation)
            t.seconds += step;
    Evaluate();
}

}  // namespace engine
