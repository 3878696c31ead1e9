/*
 * Runs the camera animation row: the command resolves its clip name through the manager's resolver
 * and hands the clip to the manager, which swaps it into the animator. The registrations at the
 * end give the command its script fields and its asset check.
 */
#include "game/stage/CameraAnimationCommand.h"

#include "engine/stage/AnimationClip.h"
#include "game/stage/AssetNameField.h"
#include "game/stage/CameraEffectManager.h"
#include "game/story/ScriptLint.h"

void CameraAnimationCommand::DelayableExecute(engine::Component&) {
    CameraEffectManager* camera = CameraEffectManager::Instance();
    if (!camera)
        return;
    if (CameraAnimationClip.empty()) {
        // Returning without this call would leave the previous clip playing; the empty one takes
        // its place.
        camera->SetCameraAnimation(engine::AnimationClip{});
        return;
    }
    if (const engine::AnimationClip* clip = camera->CameraClips.Find(std::string(CameraAnimationClip)))
        camera->SetCameraAnimation(*clip);
}

// Calls the body directly, so fast-forwarding does not wait for `delay`.
void CameraAnimationCommand::Skip(engine::Component& host) {
    DelayableExecute(host);
}

REGISTER_COMMAND(CameraAnimationCommand,
                 "Plays a camera animation clip (position and zoom keys) in place of the camera's idle one.",
                 Field("delay", &CameraAnimationCommand::delay, "seconds after the row starts"),
                 Field<CameraClipName>("CameraAnimationClip", &CameraAnimationCommand::CameraAnimationClip,
                                       "the clip, a NAME.anim.json file; null plays an empty clip"));

REGISTER_LINT(CameraAnimationCommand, [](const CameraAnimationCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Clip, command.CameraAnimationClip, "CameraAnimationClip");
});
