#include "game/stage/ChangeBackgroundImageCommand.h"

#include "game/stage/AssetNameField.h"
#include "game/stage/VNBackgroundManager.h"
#include "game/story/ScriptLint.h"

void ChangeBackgroundImageCommand::DelayableExecute(engine::Component&) {
    if (VNBackgroundManager* backgrounds = VNBackgroundManager::Instance())
        backgrounds->ChangeBackground(image);
}

void ChangeBackgroundImageCommand::Skip(engine::Component& host) {
    DelayableExecute(host);
}

REGISTER_COMMAND(ChangeBackgroundImageCommand, Field("delay", &ChangeBackgroundImageCommand::delay),
                 AssetNameField("image", &ChangeBackgroundImageCommand::image));

REGISTER_LINT(ChangeBackgroundImageCommand,
              [](const ChangeBackgroundImageCommand& command, LintContext& lint) {
                  lint.RequireAsset(AssetKind::Picture, command.image);
              });
