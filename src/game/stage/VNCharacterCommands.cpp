#include "game/stage/VNCharacterCommands.h"

#include <algorithm>
#include <cctype>

#include "game/stage/VNCharacterManager.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The manager with the named figure loaded, or nothing when there is no manager or no such figure.
VNCharacterManager* loadFigure(const FigureTemplateRef& character, std::string& charID) {
    if (character.name.empty())
        return nullptr;
    VNCharacterManager* manager = VNCharacterManager::Instance();
    if (!manager)
        return nullptr;
    FigureTemplate figure = manager->FindTemplate(character.name);
    if (!figure)
        return nullptr;
    manager->AddCharacter(figure);
    charID = figure.id;
    return manager;
}

}  // namespace

bool ReadValue(JsonValue& v, FigureTemplateRef& out, FieldContext& ctx) {
    simdjson::ondemand::json_type type;
    if (v.type().get(type)) {
        ctx.error = "must be a figure name or null";
        return false;
    }
    out.name.clear();
    if (type == simdjson::ondemand::json_type::null)
        return true;
    std::string_view name;
    if (type != simdjson::ondemand::json_type::string || v.get_string().get(name)) {
        ctx.error = "must be a figure name or null";
        return false;
    }
    out.name.assign(name);
    return true;
}

void VNCharacterSetPositionCommand::place(float durationSeconds) const {
    std::string charID;
    VNCharacterManager* manager = loadFigure(character, charID);
    if (!manager)
        return;
    if (position < 0)
        manager->ExitScreen(charID, -(position + 1),
                            durationSeconds);  // -1 is exit 0; no overflow at the minimum
    else
        manager->SetPosition(charID, position, distance, durationSeconds);
}

void VNCharacterSetPositionCommand::DelayableExecute(engine::Component&) {
    place(duration);
}

void VNCharacterSetPositionCommand::Skip(engine::Component&) {
    place(0);
}

void VNCharacterEnterScreenCommand::Execute(engine::Component&) {
    if (VNCharacterManager* manager = VNCharacterManager::Instance())
        manager->SetPosition(charID, position, distance, kDuration);
}

void VNCharacterExitScreenCommand::exit() const {
    if (VNCharacterManager* manager = VNCharacterManager::Instance())
        manager->ExitScreen(charID, exitpoint, kDuration);
}

void VNCharacterExitScreenCommand::Execute(engine::Component& host) {
    if (delay <= 0) {
        exit();
        return;
    }
    (void)host.StartTask(doDelayedExit());
}

engine::Task VNCharacterExitScreenCommand::doDelayedExit() {
    co_await engine::Seconds(delay);
    exit();
}

void VNCharacterHideAllCommand::DelayableExecute(engine::Component&) {
    if (VNCharacterManager* manager = VNCharacterManager::Instance())
        manager->ExitAllCharacter();
}

void VNCharacterEmotionCommand::DelayableExecute(engine::Component&) {
    if (VNCharacterManager* manager = VNCharacterManager::Instance())
        manager->ChangeEmotion(charID, lowerCase(emotionID));
}

void VNCharacterSkinCommand::DelayableExecute(engine::Component&) {
    std::string charID;
    if (VNCharacterManager* manager = loadFigure(character, charID))
        manager->ChangeSkin(charID, "skin", lowerCase(skinID));
}

REGISTER_COMMAND(VNCharacterSetPositionCommand, Field("delay", &VNCharacterSetPositionCommand::delay),
                 Field("character", &VNCharacterSetPositionCommand::character),
                 Field("position", &VNCharacterSetPositionCommand::position),
                 Field("distance", &VNCharacterSetPositionCommand::distance),
                 Field("duration", &VNCharacterSetPositionCommand::duration));
REGISTER_COMMAND(VNCharacterEnterScreenCommand, Field("charID", &VNCharacterEnterScreenCommand::charID),
                 Field("position", &VNCharacterEnterScreenCommand::position),
                 Field("distance", &VNCharacterEnterScreenCommand::distance));
REGISTER_COMMAND(VNCharacterExitScreenCommand, Field("charID", &VNCharacterExitScreenCommand::charID),
                 Field("exitpoint", &VNCharacterExitScreenCommand::exitpoint),
                 Field("delay", &VNCharacterExitScreenCommand::delay));
REGISTER_COMMAND(VNCharacterHideAllCommand, Field("delay", &VNCharacterHideAllCommand::delay));
REGISTER_COMMAND(VNCharacterEmotionCommand, Field("delay", &VNCharacterEmotionCommand::delay),
                 Field("charID", &VNCharacterEmotionCommand::charID),
                 Field("emotionID", &VNCharacterEmotionCommand::emotionID));
REGISTER_COMMAND(VNCharacterSkinCommand, Field("delay", &VNCharacterSkinCommand::delay),
                 Field("character", &VNCharacterSkinCommand::character),
                 Field("skinID", &VNCharacterSkinCommand::skinID));

REGISTER_LINT(VNCharacterSetPositionCommand,
              [](const VNCharacterSetPositionCommand& command, LintContext& lint) {
                  lint.RequireAsset(AssetKind::Figure, command.character.name);
              });
REGISTER_LINT(VNCharacterSkinCommand, [](const VNCharacterSkinCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Figure, command.character.name);
});
