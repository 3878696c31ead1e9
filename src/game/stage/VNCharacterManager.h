#pragma once
// The character stage of the story scene: loads figures on first use, stands them in numbered slots at
// a depth that shrinks and raises them, spreads characters that share a slot side by side, slides them
// in from and out to fixed entry points, and bounces the current speaker. It does not read scripts; the
// character commands and the chat line drive it.
//
// Requests it refuses, each with one warning and nothing changed: a character that is not loaded, a
// slot outside `Positions`, a distance of 0 or below. A character entering by an entry point that is
// not configured appears at its slot at once; one leaving by such a point leaves at once. A new placement
// or exit takes over from whatever still moves the figure (a slide, an exit that would hide it when done,
// a bounce), so a character placed again while it slides out stays on stage.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "game/core/Singleton.h"
#include "game/stage/FigureLibrary.h"
#include "game/stage/VNCharacter.h"

struct CharacterTransformInfo {
    engine::Handle<VNCharacter> character;
    int position = -1;            // slot index; -1 until first placed
    float distance = -1;          // depth; -1 until first placed, above 0 once placed
    engine::Vec3 actualPosition;  // where the last layout sends it, in world units
    engine::Vec3 actualScale = engine::Vec3::One();
    bool EnteringScreen = false;  // placed while off stage; cleared when its entrance starts

    // While the figure's object is active, which includes the slide out of an exit.
    bool IsOnScreen() const;
};

// One change of the stage, for listeners such as the runner's transcript.
enum class StageAction {
    Load,     // a figure was copied onto the stage, off stage
    Enter,    // an off-stage character starts its entrance to `position`
    Move,     // an on-stage character was placed again; neighbours closing up are not reported
    Exit,     // a character starts leaving (or has left, when `duration` is 0)
    HideAll,  // every character left at once; `charID` is empty
    Emotion,  // `value` is the emotion asked for
    Skin,     // `value` is the skin asked for
    Bounce,   // a speaker's figure started its bounce
};
const char* StageActionName(StageAction action);

struct StageChange {
    StageAction action = StageAction::Load;
    std::string charID;
    int position = -1;    // Enter, Move: the slot; Exit: the entry point
    float distance = -1;  // Enter, Move
    float duration = 0;   // Enter, Move, Exit: seconds of the slide
    std::string value;    // Emotion, Skin
};

class VNCharacterManager : public Singleton<VNCharacterManager> {
public:
    // Horizontal distance between neighbours sharing a slot.
    float spread = 2.3f;
    // The depth factor (1 / distance) at which a character stands at its slot's height.
    float ypositionOffSet = 1;
    // Vertical shift per unit of depth factor.
    float ypositionScale = 8;
    // World positions of the slots; their count is the number of slots. Scene content.
    std::vector<engine::Vec3> Positions;
    // World positions off stage where characters enter and leave; two are used. Scene content.
    std::vector<engine::Vec3> EntryPoint;
    // Per slot, the characters standing in it in order of arrival.
    std::vector<std::vector<CharacterTransformInfo*>> positionCharacterList;
    // Every character loaded so far, by id; entries stay for the life of the manager.
    std::map<std::string, CharacterTransformInfo, std::less<>> loadedCharacters;
    // Where commands find the figures they name; the scene points it at its content.
    FigureLibrary figures;

    engine::Event<const StageChange&> StageChanged;
    // For transcripts: a character's layout target changed (Enter for the one arriving, Move for a
    // move or a neighbour making room, Exit for one leaving), after the target is set.
    engine::Event<const CharacterTransformInfo&, StageAction> TargetChanged;

    // The template of a figure by name through `figures`; unset when there is no such figure.
    FigureTemplate FindTemplate(std::string_view name);

    // Copies the template's figure off stage and registers it under the template's id; nothing for an
    // unset template or an id already loaded.
    void AddCharacter(const FigureTemplate& figureTemplate);
    VNCharacter* GetCharacter(std::string_view charID) const;
    bool CharacterIsLoaded(std::string_view charID) const;
    bool CharacterIsLoaded(const FigureTemplate& figureTemplate) const;
    bool CharacterIsOnScreen(std::string_view charID) const;
    bool CharacterIsOnScreen(const FigureTemplate& figureTemplate) const;
    // Everyone standing in a slot; a leaving character no longer counts.
    int NumberOfOnScreenCharacter() const;

    // Stands a loaded character in slot `pos` at depth `distance`, entering from off stage or sliding
    // across from another slot, over `animationDuration` seconds (0: at once).
    void SetPosition(std::string_view charID, int pos, float distance, float animationDuration);
    // Slides an on-stage character to the x of `EntryPoint[exitPoint]` and hides it there.
    void ExitScreen(std::string_view charID, int exitPoint, float animationDuration);
    // Hides every character at once; they stay loaded.
    void ExitAllCharacter();
    // A small swell and wobble of every figure whose display name matches, unless it is moving or
    // already bouncing.
    void DialogBounce(const std::string& characterName);
    // (0, 0, 0) for a character that is not loaded.
    engine::Vec3 GetCharacterActualPosition(std::string_view charID) const;

    // The character commands change emotions and skins through these, so that listeners hear of them.
    void ChangeEmotion(std::string_view charID, const std::string& emotionID);
    void ChangeSkin(std::string_view charID, const std::string& partName, const std::string& skinID);

protected:
    void Start() override;

private:
    CharacterTransformInfo* find(std::string_view charID);
    const CharacterTransformInfo* find(std::string_view charID) const;
    // Makes the slot lists that `Positions` calls for but that do not exist yet.
    void ensureSlotLists();
    bool validSlot(int pos) const { return pos >= 0 && pos < static_cast<int>(Positions.size()); }
    void updatePosition(int pos, float animationDuration);
    void moveCharacter(CharacterTransformInfo& info, int pos, float animationDuration);
    void removeFromSlot(CharacterTransformInfo& info);
    void notify(StageAction action, std::string charID, int position = -1, float distance = -1,
                float duration = 0, std::string value = {});
};
