/*
 * Carries out the camera and screen effects that script commands ask for. Camera operations fetch
 * the main camera on each call, stop the tweens that would compete, then set values or start new
 * tweens and raise an event. Overlay effects work the same way on handles the scene fills in, and
 * an empty handle skips its effect. PlayEffect routes a particle type to one of these operations.
 */
#include "game/stage/CameraEffectManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TransformTweens.h"
#include "engine/Tween.h"
#include "engine/stage/CameraTweens.h"
#include "engine/ui/UITweens.h"
#include "game/story/Story.h"

const char* ParticleTypeName(ParticleType type) {
    switch (type) {
        case ParticleType::cgIntro:
            return "cgIntro";
        case ParticleType::completeChapter:
            return "completeChapter";
        case ParticleType::cameraShake:
            return "cameraShake";
        case ParticleType::pinkfilter:
            return "pinkfilter";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

namespace {

// Moves and shakes target the camera's object, zooms the camera itself.
void stopCamera(engine::Camera& camera) {
    engine::TweenRunner& tweens = camera.engine().Tweens();
    tweens.Kill(&camera);
    tweens.Kill(camera.gameObject());
}

}  // namespace

// `what` completes the warning, as in "a camera shake is ignored". Callers must check for null
// before using the result.
engine::Camera* CameraEffectManager::mainCamera(const char* what) const {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        engine::Log::Warning(std::string("CameraEffectManager: no main camera, ") + what + " is ignored");
    return camera;
}

float CameraEffectManager::OrthographicSizeFor(float zoom) const {
    // With a base of 5.4 and a minimum of 0.5, zoom 0.5 gives 2.7, while 0.95 gives 0.27 and is
    // raised to 0.5. A negative zoom widens the view: -0.5 gives 8.1.
    return std::max(BaseOrthographicSize - zoom * BaseOrthographicSize, MinimumOrthographicSize);
}

void CameraEffectManager::PlaceCamera(engine::Vec3 position, float zoom) {
    engine::Camera* camera = mainCamera("a camera placement");
    if (!camera)
        return;
    // Must come before the values are set, or a running tween would overwrite them on its next
    // step.
    stopCamera(*camera);
    const engine::Vec3 target = position + CameraOffset;
    const float size = OrthographicSizeFor(zoom);
    camera->gameObject()->SetWorldPosition(target);
    camera->orthographicSize = size;
    CameraMoved.Invoke(target, size, 0.0f);
}

void CameraEffectManager::MoveCamera(engine::Vec3 position, float zoom, float durationSeconds) {
    if (durationSeconds <= 0) {
        PlaceCamera(position, zoom);
        return;
    }
    engine::Camera* camera = mainCamera("a camera movement");
    if (!camera)
        return;
    // Stopping the old tweens leaves the camera where they had brought it, and the new ones start
    // from there.
    stopCamera(*camera);
    const engine::Vec3 target = position + CameraOffset;
    const float size = OrthographicSizeFor(zoom);
    engine::TweenLocalMove(*camera->gameObject(), target, durationSeconds).SetEase(engine::Ease::InOutCubic);
    engine::TweenOrthoSize(*camera, size, durationSeconds).SetEase(engine::Ease::InOutCubic);
    CameraMoved.Invoke(target, size, durationSeconds);
}

void CameraEffectManager::ResetCamera(float durationSeconds) {
    engine::Camera* camera = mainCamera("a camera reset");
    if (!camera)
        return;
    engine::GameObject* object = camera->gameObject();
    // Ends a running shake as well, since it targets the same object. Zoom tweens belong to the
    // camera itself and carry on.
    engine().Tweens().Kill(object);
    if (durationSeconds <= 0)
        object->SetWorldPosition(CameraOffset);
    else
        engine::TweenLocalMove(*object, CameraOffset, durationSeconds).SetSnapping(true);
    CameraReset.Invoke(durationSeconds);
}

void CameraEffectManager::ShakeCamera() {
    // The `engine::` on the helper matters: unqualified, the name would find this method instead.
    if (engine::Camera* camera = mainCamera("a camera shake"))
        engine::ShakeCamera(*camera, ShakeDuration, ShakeStrength, ShakeVibrato, ShakeRandomness);
}

void CameraEffectManager::SetCameraAnimation(const engine::AnimationClip& clip) {
    engine::Animator* player = animator.Get();
    if (!player) {
        engine::Log::Warning("CameraEffectManager: no animator, camera clip '" + clip.name + "' is ignored");
        return;
    }
    const std::string state(engine::Animator::IdleState);
    // The clip is swapped in before Play, so that the restart at time 0 runs the new clip and not
    // the old one.
    player->SetClip(state, clip);
    player->Play(state, 0);
    CameraAnimationChanged.Invoke(clip.name);
}

void CameraEffectManager::DimScreen(float amount, engine::Color color, float durationSeconds) {
    engine::Image* overlay = blackOverlay.Get();
    if (!overlay) {
        engine::Log::Warning("CameraEffectManager: no dimming overlay, the dim is ignored");
        return;
    }
    // An earlier fade to 0 left running would compete for the colour and switch the overlay off
    // when it finished, even under a new dim.
    engine().Tweens().Kill(overlay);
    amount = std::max(amount, 0.0f);
    engine::GameObject* object = overlay->gameObject();
    // A fade to 0 does not wake an inactive overlay, which is already clear.
    if (amount > 0 && !object->ActiveSelf())
        object->SetActive(true);
    // The hue changes at once and the alpha is kept, so only opacity fades: black at 0.5 dimmed to
    // red at 0.8 turns red at 0.5, then rises to 0.8.
    overlay->color = {color.r, color.g, color.b, overlay->color.a};
    engine::Tween& fade = engine::TweenColor(*overlay, {color.r, color.g, color.b, amount}, durationSeconds);
    // The exact comparison holds for negative requests too, as they were raised to 0 above.
    if (amount == 0) {
        // The callback runs after this method has returned, so it holds a handle and checks it in
        // case the object has gone by then.
        engine::Handle<engine::GameObject> faded = object;
        fade.OnComplete([faded] {
            if (engine::GameObject* o = faded.Get())
                o->SetActive(false);
        });
    }
    DimChanged.Invoke(amount, color, durationSeconds);
}

void CameraEffectManager::BreakShake(bool on) {
    // Switched on again, the sway starts a new swing from where the rig then is.
    if (CameraBreathShake* sway = breathShake.Get())
        sway->SetEnabled(on);
}

void CameraEffectManager::PinkFilter(bool on) {
    engine::FadeGroup* pink = PinkParticle.Get();
    if (!pink) {
        engine::Log::Warning("CameraEffectManager: no pink overlay, the pink filter is ignored");
        return;
    }
    engine().Tweens().Kill(pink);
    engine::TweenFade(*pink, on ? 1.0f : 0.0f, PinkFilterDuration);
}

void CameraEffectManager::completeChapter(bool enable) {
    // Raised first so that listeners finish their work before the panel shows.
    ChapterCompleting.Invoke();
    if (engine::GameObject* effect = CompleteChapterObject.Get())
        effect->SetActive(enable);
    Story* story = Story::Instance();
    if (engine::FadeGroup* menu = story ? story->MenuButton.Get() : nullptr) {
        // Takes effect at once, so the button cannot be used while it is still fading. This
        // happens for either value of `enable`.
        menu->interactable = false;
        engine().Tweens().Kill(menu);
        engine::TweenFade(*menu, 0, MenuButtonFadeDuration);
    }
}

void CameraEffectManager::PlayEffect(ParticleType type, bool enable) {
    switch (type) {
        case ParticleType::cgIntro:
            if (engine::GameObject* intro = CharacterIntroObject.Get())
                intro->SetActive(enable);
            break;
        case ParticleType::completeChapter:
            completeChapter(enable);
            break;
        case ParticleType::cameraShake:
            ShakeCamera();
            break;
        case ParticleType::pinkfilter:
            PinkFilter(enable);
            break;
    }
    // Raised for each type after its case has run, including when an empty handle left nothing to
    // switch.
    EffectStarted.Invoke(type, enable);
}
