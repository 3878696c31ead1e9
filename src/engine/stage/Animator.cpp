/*
 * Runs the state machine and writes the current clip's values to the object. Update advances the
 * state's clock, then either fires one transition or applies the pose; Play, SetClip and
 * transitions all change state through enter. The current state is always a key of the states map,
 * because the constructor adds the first one, entry is limited to known states and none is
 * removed. The unchecked lookups with at() depend on this.
 */
#include "engine/stage/Animator.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/stage/Camera.h"

namespace engine {

Animator::Animator() : current(IdleState) {
    states.emplace(current, AnimationClip{});
}

void Animator::SetClip(const std::string& state, AnimationClip clip) {
    states[state] = std::move(clip);
    if (state == current)
        enter(current, 0);
}

bool Animator::HasState(std::string_view state) const {
    return states.find(state) != states.end();
}

const AnimationClip* Animator::Clip(std::string_view state) const {
    auto it = states.find(state);
    return it == states.end() ? nullptr : &it->second;
}

// The start is a fraction of the clip's length: 0.5 on a clip of 4 seconds begins at second 2.
bool Animator::Play(std::string_view state, float normalizedTime) {
    auto it = states.find(state);
    if (it == states.end()) {
        Log::Warning("Animator on '" + gameObject()->Name() + "' has no state '" + std::string(state) + "'");
        return false;
    }
    enter(it->first, static_cast<double>(normalizedTime) * it->second.length);
    return true;
}

// A looping clip of 2 seconds is at 2.5 after 5 seconds, so an exit time of 1.5 waits for the
// middle of the second pass. Negative times, as from a negative speed, read as 0.
float Animator::NormalizedTime() const {
    const AnimationClip& clip = states.at(current);
    if (clip.length <= 0)
        return 1;
    auto t = static_cast<float>(stateSeconds / clip.length);
    return clip.loop ? std::max(t, 0.0f) : Clamp01(t);
}

void Animator::SetBool(std::string_view name, bool value) {
    bools.insert_or_assign(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
    floats.insert_or_assign(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

void Animator::SetTrigger(std::string_view name) {
    triggers.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers.find(name); it != triggers.end())
        triggers.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return triggers.find(name) != triggers.end();
}

void Animator::AddTransition(AnimatorTransition transition) {
    transitions.push_back(std::move(transition));
}

bool Animator::holds(const AnimatorTransition& t) const {
    // With an empty source the target itself is excluded, or the transition could enter its own
    // state again every frame. A transition that names the same state at both ends is allowed and
    // restarts it.
    if (t.from.empty() ? t.to == current : t.from != current)
        return false;
    if (!HasState(t.to))
        return false;
    if (t.exitTime && NormalizedTime() < *t.exitTime)
        return false;
    // all_of is true for an empty list, so a transition without conditions passes here.
    return std::all_of(t.conditions.begin(), t.conditions.end(), [this](const AnimatorCondition& c) {
        switch (c.mode) {
            case AnimatorConditionMode::If:
                return GetBool(c.parameter);
            case AnimatorConditionMode::IfNot:
                return !GetBool(c.parameter);
            case AnimatorConditionMode::Greater:
                return GetFloat(c.parameter) > c.threshold;
            case AnimatorConditionMode::Less:
                return GetFloat(c.parameter) < c.threshold;
            case AnimatorConditionMode::Trigger:
                return IsTriggerSet(c.parameter);
        }
        return false;
    });
}

// poseDone has to be cleared before applyPose, which would otherwise return early after a finished
// clip. On an inactive or disabled animator only the state changes, and the pose waits for a later
// Update.
void Animator::enter(const std::string& state, double seconds) {
    current = state;
    stateSeconds = seconds;
    poseDone = false;
    if (IsActiveAndEnabled())
        applyPose();
}

void Animator::applyPose() {
    const AnimationClip& clip = states.at(current);
    if (poseDone || !clip.HasTracks())
        return;
    // The flag is set before sampling, but this call still writes the pose; LocalTime holds an
    // overshooting time at the length, so the end pose is exact. Later calls return above.
    if (!clip.loop && TimeReached(stateSeconds, clip.length))
        poseDone = true;
    float t = clip.LocalTime(stateSeconds);
    Transform& transform = gameObject()->transform;
    if (clip.position)
        transform.localPosition = clip.position->Sample(t);
    if (clip.scale)
        transform.localScale = clip.scale->Sample(t);
    if (clip.zoom)
        if (auto* camera = gameObject()->GetComponentInChildren<Camera>())
            camera->orthographicSize = clip.zoom->Sample(t);
}

// Time advances before the transitions are tested, so an exit time reached in this frame can fire
// in it.
void Animator::Update() {
    stateSeconds += engine().deltaTime() * static_cast<double>(speed);
    for (const AnimatorTransition& t : transitions) {
        if (!holds(t))
            continue;
        // Only the triggers of the transition that fires are used up; one tested by a transition
        // that did not hold stays set.
        for (const AnimatorCondition& c : t.conditions)
            if (c.mode == AnimatorConditionMode::Trigger)
                ResetTrigger(c.parameter);
        // Copied first: entering the state must not read through the table entry.
        std::string to = t.to;
        enter(to, 0);
        return;
    }
    // Reached only when nothing fired, since enter has already applied the new state's pose.
    applyPose();
}

}  // namespace engine
