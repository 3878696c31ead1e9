#pragma once
// Plays AnimationClips on its object: a state machine of named states, one clip each, with bool, float
// and trigger parameters and a transition table checked every frame. An "Idle" state with an empty clip
// exists from the start, and any state's clip can be swapped at run time. Transitions are instant (no
// cross-fades) and there is a single layer.
//
// A clip's tracks set the values absolutely every Update while the clip plays: "position" the local
// position, "scale" the local scale and "zoom" the orthographic size of a Camera on this object (or the
// first one below it; without one the track is ignored). A clip that does not loop sets its last key on
// the frame it ends and then leaves the properties to whatever moves them next. Properties without a
// track are left alone, so an empty clip moves nothing. Tweens run after Update and win over a clip for
// the frame on a property both drive.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/stage/AnimationClip.h"

namespace engine {

enum class AnimatorConditionMode {
    If,       // the bool parameter is true
    IfNot,    // the bool parameter is false
    Greater,  // the float parameter is above the threshold
    Less,     // the float parameter is below the threshold
    Trigger,  // the trigger is set; firing the transition resets it
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    // The state it leaves; empty leaves any state other than `to`.
    std::string from;
    std::string to;
    // All must hold; none means it fires on the exit time alone.
    std::vector<AnimatorCondition> conditions;
    // When set, it fires only once the state's normalized time has reached this (1: the clip's end).
    std::optional<float> exitTime;
};

class Animator : public Component {
public:
    static constexpr std::string_view IdleState = "Idle";

    Animator();

    // Playback rate of the current state; 0 holds it.
    float speed = 1;

    // Sets the clip of a state, adding the state when it is new. Replacing the clip of the state that is
    // playing restarts that state from its start.
    void SetClip(const std::string& state, AnimationClip clip);
    bool HasState(std::string_view state) const;
    // nullptr for an unknown state.
    const AnimationClip* Clip(std::string_view state) const;

    // Plays a state from `normalizedTime` (0: its start), even if it is already playing, and applies its
    // pose at once. An unknown state logs a warning and changes nothing.
    bool Play(std::string_view state, float normalizedTime = 0);
    const std::string& CurrentState() const { return current; }
    // Seconds the current state has played, times the speed.
    double StateSeconds() const { return stateSeconds; }
    // The state's time over its clip's length: it passes 1 on each loop of a looping clip and stays at 1
    // once a clip that does not loop has ended (a clip of no length is at 1 at once).
    float NormalizedTime() const;

    // Parameters come into being when first set; reading one never set gives false or 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // A trigger stays set until a transition that tests it fires, or until it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Transitions are checked in the order added; the first that holds fires, at most one per frame.
    void AddTransition(AnimatorTransition transition);
    void ClearTransitions() { transitions.clear(); }

protected:
    void Update() override;

private:
    bool holds(const AnimatorTransition& transition) const;
    void enter(const std::string& state, double seconds);
    void applyPose();

    std::map<std::string, AnimationClip, std::less<>> states;
    std::string current;
    double stateSeconds = 0;
    // Set once a clip that does not loop has written its last pose.
    bool poseDone = false;
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, float, std::less<>> floats;
    std::set<std::string, std::less<>> triggers;
    std::vector<AnimatorTransition> transitions;
};

}  // namespace engine
