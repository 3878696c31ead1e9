/*
 * Hands the row's picture name to the background manager, which does the changing; the command
 * keeps no state of its own. The registrations below describe its script fields and have the
 * picture checked as an asset.
 */
#include "game/stage/ChangeBackgroundImageCommand.h"

#include "game/stage/AssetNameField.h"
#include "game/stage/VNBackgroundManager.h"
#include "game/story/ScriptLint.h"

void ChangeBackgroundImageCommand::DelayableExecute(engine::Component&) {
    // The manager is given a string built from the view; without a manager the row does nothing.
    if (VNBackgroundManager* backgrounds = VNBackgroundManager::Instance())
        backgrounds->ChangeBackground(std::string(image));
}

// Bypasses `delay`, so skipped rows apply their pictures in script order.
void ChangeBackgroundImageCommand::Skip(engine::Component& host) {
    DelayableExecute(host);
}

REGISTER_COMMAND(ChangeBackgroundImageCommand, "Changes the background picture.",
                 Field("delay", &ChangeBackgroundImageCommand::delay, "seconds after the row starts"),
                 Field<PictureName>("image", &ChangeBackgroundImageCommand::image,
                                    "the picture; null for none"));

REGISTER_LINT(ChangeBackgroundImageCommand,
              [](const ChangeBackgroundImageCommand& command, LintContext& lint) {
                  lint.RequireAsset(AssetKind::Picture, command.image, "image");
              });
