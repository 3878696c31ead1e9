#pragma once
// The story screen's camera and screen effects: moves, zooms, resets, shakes and animates the main
// camera, dims the screen with a coloured overlay, fades the pink overlay, switches the breathing sway,
// the illustration intro and the chapter-complete effect objects, and holds the reward list and the like
// effect template for the affinity code. The scene configures every field; the script commands call it.
//
// Zooms are given as in scripts: 0 is the base view, 0.5 twice as close, and the orthographic size is
// base × (1 − zoom). A zoom of 1 or more would leave no view, so sizes stop at MinimumOrthographicSize
// (0.5 units, 10.8 times closer than the base view): every zoom above about 0.9 ends there.
//
// Events, raised after the change they report, for transcripts and tests:
// - CameraMoved(position, orthographicSize, durationSeconds): a placement (duration 0) or the targets of
//   a movement that starts now; the position is the camera's, offset included.
// - CameraReset(durationSeconds), CameraAnimationChanged(clipName).
// - DimChanged(amount, color, durationSeconds): a dim starts; the amount is the one it fades to (≥ 0).
// - EffectStarted(type, enable): a particle effect command took effect.
// - ChapterCompleting: see PlayEffect.

#include <string>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Template.h"
#include "engine/stage/Animator.h"
#include "engine/stage/Camera.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "game/core/Singleton.h"
#include "game/stage/CameraBreathShake.h"
#include "game/stage/CameraClipResolver.h"
#include "game/stage/CompleteChapterRewardList.h"
#include "game/stage/likeParticleObject.h"

enum class ParticleType { cgIntro = 0, completeChapter = 1, cameraShake = 2, pinkfilter = 3 };

const char* ParticleTypeName(ParticleType type);

class CameraEffectManager : public Singleton<CameraEffectManager> {
public:
    engine::Handle<engine::GameObject> CharacterIntroObject;
    engine::Handle<engine::GameObject> CompleteChapterObject;
    engine::Handle<CompleteChapterRewardList> RewardList;
    engine::Template<likeParticleObject> likeParticleTemplate;
    // Inactive while fully clear.
    engine::Handle<engine::Image> blackOverlay;
    engine::Handle<CameraBreathShake> breathShake;
    engine::Handle<engine::FadeGroup> PinkParticle;
    // Plays the camera animation clips in its "Idle" state, whose clip it swaps in place, so no
    // override table is kept.
    engine::Handle<engine::Animator> animator;
    CameraClipResolver CameraClips;

    // The camera sits at its target plus this offset, in front of the stage.
    engine::Vec3 CameraOffset{0, 0, -10};
    float BaseOrthographicSize = engine::Camera::DefaultOrthographicSize;
    float MinimumOrthographicSize = 0.5f;
    float PinkFilterDuration = 1.2f;
    float ShakeDuration = 0.4f;
    float ShakeStrength = 0.3f;
    int ShakeVibrato = 15;
    float ShakeRandomness = 90;
    float MenuButtonFadeDuration = 0.5f;

    engine::Event<const engine::Vec3&, float, float> CameraMoved;
    engine::Event<float> CameraReset;
    engine::Event<const std::string&> CameraAnimationChanged;
    engine::Event<float, const engine::Color&, float> DimChanged;
    engine::Event<ParticleType, bool> EffectStarted;
    // Raised by the chapter-complete effect before it switches its object: where the scene re-evaluates
    // affinity (so that the reward lines are in before the panel shows) and preloads the completion
    // advertisement, services this layer does not reach.
    engine::Event<> ChapterCompleting;

    // base × (1 − zoom), never below MinimumOrthographicSize.
    float OrthographicSizeFor(float zoom) const;

    // Each camera operation logs a warning and changes nothing without a main camera. Placements set the
    // camera's world position and movements tween its local one, so a camera under a swaying rig moves
    // with the rig while it tweens.
    // Stops the camera's moves and zooms and puts it at `position` + offset with the zoom, at once.
    void PlaceCamera(engine::Vec3 position, float zoom);
    // Stops the camera's moves and zooms, then moves and zooms it there over the duration (InOutCubic);
    // a duration of 0 or less places it at once.
    void MoveCamera(engine::Vec3 position, float zoom, float durationSeconds);
    // Stops the camera's moves, not a running zoom, and brings it back to the offset, snapping to whole
    // units while it moves.
    void ResetCamera(float durationSeconds);
    // Shakes the camera for ShakeDuration; it ends where it started.
    void ShakeCamera();

    // Replaces the animator's "Idle" clip by `clip` and plays it from its start.
    void SetCameraAnimation(const engine::AnimationClip& clip);
    // Fades the overlay to `amount` (negative reads as 0) in the colour's red, green and blue over the
    // duration, replacing a fade that runs; it is active while it shows and switched off once it has
    // faded to 0.
    void DimScreen(float amount, engine::Color color, float durationSeconds);
    void BreakShake(bool on);
    // Fades the pink overlay in or out over PinkFilterDuration, replacing a fade that runs.
    void PinkFilter(bool on);

    // One effect of the particle effect command, then EffectStarted:
    // - cgIntro: the illustration intro object on or off;
    // - completeChapter: ChapterCompleting, the chapter-complete object on or off and, where the story
    //   scene has its driver, the driver's menu button made non-interactable and faded out;
    // - cameraShake: ShakeCamera, whatever `enable` says;
    // - pinkfilter: PinkFilter(enable).
    void PlayEffect(ParticleType type, bool enable);

private:
    engine::Camera* mainCamera(const char* what) const;
    void completeChapter(bool enable);
};
