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
        camera->SetCameraAnimation(engine::AnimationClip{});
        return;
    }
    if (const engine::AnimationClip* clip = camera->CameraClips.Find(CameraAnimationClip))
        camera->SetCameraAnimation(*clip);
}

void CameraAnimationCommand::Skip(engine::Component& host) {
    DelayableExecute(host);
}

REGISTER_COMMAND(CameraAnimationCommand, Field("delay", &CameraAnimationCommand::delay),
                 AssetNameField("CameraAnimationClip", &CameraAnimationCommand::CameraAnimationClip));

REGISTER_LINT(CameraAnimationCommand, [](const CameraAnimationCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Clip, command.CameraAnimationClip);
});
