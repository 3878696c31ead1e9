/*
 * Turns script rows about stage figures into calls on the one `VNCharacterManager`, and drops them
 * quietly when there is none. Commands that name a figure file go through `loadFigure`, which
 * loads it on demand and yields its id; the others carry an id and depend on an earlier row having
 * loaded it. The registrations give each field its script key, help text and, for slots and entry
 * points, the allowed range. Lint checks are registered only for the two commands that name a
 * figure file.
 */
#include "game/stage/VNCharacterCommands.h"

#include <algorithm>
#include <cctype>

#include "game/stage/VNCharacterManager.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"

namespace {

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// a plain `char` can hold for bytes above 127.
std::string lowerCase(std::string_view view) {
    std::string text(view);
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
    // A figure already loaded is left as it is, so rows can name the same one repeatedly. The
    // manager is returned even if this call refuses the figure, so the later call by id must cope
    // with an unknown id.
    manager->AddCharacter(figure);
    charID = figure.id;
    return manager;
}

}  // namespace

bool FieldType<FigureTemplateRef>::Read(JsonValue v, FigureTemplateRef& out, ReadContext& ctx) {
    // Cleared first, so null and a value of the wrong type both leave the reference at none.
    out.name = {};
    if (v.IsNull())
        return true;
    std::string_view name;
    if (!v.GetString(name))
        return ctx.Refuse("must be a figure name or null");
    // The command keeps only a view, which points at the arena's copy, so the arena must outlive
    // the command.
    out.name = ctx.arena->Copy(name);
    return true;
}

// Shared by the timed run and the skip, which differ only in duration. Position -2 gives -(-2 + 1)
// = 1, the second entry point.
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
    // Duration 0 makes the manager write the final place, or hide the figure, at once.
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

// Without a delay the exit happens inside this call, before any later command runs; otherwise a
// task carries it and the row moves on.
void VNCharacterExitScreenCommand::Execute(engine::Component& host) {
    if (delay <= 0) {
        exit();
        return;
    }
    (void)host.StartTask(doDelayedExit());
}

// The coroutine reads `delay`, `charID` and `exitpoint` through `this`, so the command must stay
// alive until the wait ends.
engine::Task VNCharacterExitScreenCommand::doDelayedExit() {
    co_await engine::Seconds(delay);
    exit();
}

void VNCharacterHideAllCommand::DelayableExecute(engine::Component&) {
    if (VNCharacterManager* manager = VNCharacterManager::Instance())
        manager->ExitAllCharacter();
}

void VNCharacterEmotionCommand::DelayableExecute(engine::Component&) {
    // Does not load the figure: an unknown id ends in the manager's warning.
    if (VNCharacterManager* manager = VNCharacterManager::Instance())
        manager->ChangeEmotion(charID, lowerCase(emotionID));
}

// A figure loaded here stays off stage until a placement brings it in. The part name is always
// "skin".
void VNCharacterSkinCommand::DelayableExecute(engine::Component&) {
    std::string charID;
    if (VNCharacterManager* manager = loadFigure(character, charID))
        manager->ChangeSkin(charID, "skin", lowerCase(skinID));
}

// The range works out to -2 to 4 from the stage constants, while the help text spells the numbers
// out, so a change to the constants needs both looked at.
REGISTER_COMMAND(VNCharacterSetPositionCommand,
                 "Brings a figure onto the stage (loading it first) or moves it to a slot, or sends it off.",
                 Field("delay", &VNCharacterSetPositionCommand::delay, "seconds after the row starts"),
                 Field("character", &VNCharacterSetPositionCommand::character,
                       "the figure, a NAME.figure.json file; null does nothing"),
                 Field("position", &VNCharacterSetPositionCommand::position,
                       "the slot, 0 to 4 from the left; -1 leaves by entry point 0, -2 by entry point 1")
                     .Between(-kStageEntryPointCount, kStageSlotCount - 1),
                 Field("distance", &VNCharacterSetPositionCommand::distance,
                       "how far back the figure stands: 1 at the front, larger is smaller and higher"),
                 Field("duration", &VNCharacterSetPositionCommand::duration, "seconds the move takes"));
// Starts at 0, unlike the placement command, so this one cannot send a figure away.
REGISTER_COMMAND(VNCharacterEnterScreenCommand, "Places a figure that is already loaded into a slot.",
                 Field("charID", &VNCharacterEnterScreenCommand::charID, "the id of a loaded figure"),
                 Field("position", &VNCharacterEnterScreenCommand::position, "the slot, 0 to 4 from the left")
                     .Between(0, kStageSlotCount - 1),
                 Field("distance", &VNCharacterEnterScreenCommand::distance,
                       "how far back the figure stands: 1 at the front"));
REGISTER_COMMAND(VNCharacterExitScreenCommand, "Sends a figure off the stage by an entry point.",
                 Field("charID", &VNCharacterExitScreenCommand::charID, "the id of a loaded figure"),
                 Field("exitpoint", &VNCharacterExitScreenCommand::exitpoint,
                       "the entry point, 0 (left) or 1 (right)")
                     .Between(0, kStageEntryPointCount - 1),
                 Field("delay", &VNCharacterExitScreenCommand::delay, "seconds after the row starts"));
REGISTER_COMMAND(VNCharacterHideAllCommand, "Sends every figure off the stage.",
                 Field("delay", &VNCharacterHideAllCommand::delay, "seconds after the row starts"));
REGISTER_COMMAND(VNCharacterEmotionCommand, "Plays an emotion (an animation) of a figure on the stage.",
                 Field("delay", &VNCharacterEmotionCommand::delay, "seconds after the row starts"),
                 Field("charID", &VNCharacterEmotionCommand::charID, "the id of a loaded figure"),
                 Field("emotionID", &VNCharacterEmotionCommand::emotionID,
                       "the emotion, matched without regard to case"));
REGISTER_COMMAND(VNCharacterSkinCommand, "Dresses a figure in one of its skins, loading it first.",
                 Field("delay", &VNCharacterSkinCommand::delay, "seconds after the row starts"),
                 Field("character", &VNCharacterSkinCommand::character,
                       "the figure, a NAME.figure.json file; null does nothing"),
                 Field("skinID", &VNCharacterSkinCommand::skinID,
                       "the skin, matched without regard to case"));

// The third argument is the script key of the field being checked; keep it equal to the registered
// name.
REGISTER_LINT(VNCharacterSetPositionCommand,
              [](const VNCharacterSetPositionCommand& command, LintContext& lint) {
                  lint.RequireAsset(AssetKind::Figure, command.character.name, "character");
              });
REGISTER_LINT(VNCharacterSkinCommand, [](const VNCharacterSkinCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Figure, command.character.name, "character");
});
