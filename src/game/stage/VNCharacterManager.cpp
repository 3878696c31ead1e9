/*
 * Keeps the stage's state and turns requests into figure movement. `loadedCharacters` owns one
 * record per id, and the slot lists hold pointers into that map, which stay valid because map
 * nodes do not move and no entry is erased. A figure must be added before it can be placed; a
 * placement edits the slot lists, then lays out the affected slots, and each layout stores a
 * target before moving the figure to it. `TargetChanged` reports single figures during this work,
 * and `StageChanged` reports the request once it is done.
 */
#include "game/stage/VNCharacterManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TransformTweens.h"
#include "engine/Tween.h"

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string formatPosition(engine::Vec3 v) {
    char text[96];
    // The buffer suits ordinary coordinates; three values near the float limit need over 120
    // characters, and `snprintf` then cuts the text short instead of overrunning.
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

// The entry point a character comes in by, after the slot it enters.
int entryPointForSlot(int pos) {
    // Slots 0 and 3 use entry point 0, slots 1, 2 and 4 use entry point 1. A slot past the table
    // falls back to 0.
    static constexpr int bySlot[] = {0, 1, 1, 0, 1};
    return pos >= 0 && pos < static_cast<int>(std::size(bySlot)) ? bySlot[pos] : 0;
}

// Null when the figure was never set or has since been destroyed, so callers test the result
// before touching the object.
engine::GameObject* figureObject(const CharacterTransformInfo& info) {
    VNCharacter* character = info.character.Get();
    return character ? character->gameObject() : nullptr;
}

}  // namespace

bool CharacterTransformInfo::IsOnScreen() const {
    engine::GameObject* object = figureObject(*this);
    return object && object->ActiveSelf();
}

// The switch has no default, which lets a compiler warn when a new action lacks a name; "?" covers
// values outside the enum.
const char* StageActionName(StageAction action) {
    switch (action) {
        case StageAction::Load:
            return "load";
        case StageAction::Enter:
            return "enter";
        case StageAction::Move:
            return "move";
        case StageAction::Exit:
            return "exit";
        case StageAction::HideAll:
            return "hideAll";
        case StageAction::Emotion:
            return "emotion";
        case StageAction::Skin:
            return "skin";
        case StageAction::Bounce:
            return "bounce";
    }
    return "?";
}

// The change lives only for the duration of this call, so a listener that wants to keep it must
// copy it.
void VNCharacterManager::notify(StageAction action, std::string charID, int position, float distance,
                                float duration, std::string value) {
    StageChange change{action, std::move(charID), position, distance, duration, std::move(value)};
    StageChanged.Invoke(change);
}

void VNCharacterManager::Start() {
    ensureSlotLists();
}

// Only grows the lists. Placement, exit and layout call it again, so slots added to `Positions`
// after `Start` get a list before they are indexed.
void VNCharacterManager::ensureSlotLists() {
    if (positionCharacterList.size() < Positions.size())
        positionCharacterList.resize(Positions.size());
}

CharacterTransformInfo* VNCharacterManager::find(std::string_view charID) {
    // The map's transparent comparator accepts the view directly, with no temporary string.
    auto it = loadedCharacters.find(charID);
    return it == loadedCharacters.end() ? nullptr : &it->second;
}

const CharacterTransformInfo* VNCharacterManager::find(std::string_view charID) const {
    auto it = loadedCharacters.find(charID);
    return it == loadedCharacters.end() ? nullptr : &it->second;
}

FigureTemplate VNCharacterManager::FindTemplate(std::string_view name) {
    return FigureTemplate::FromAsset(figures.Find(name));
}

// Repeated loads return silently, while an empty id or a failed copy is logged and registers
// nothing.
void VNCharacterManager::AddCharacter(const FigureTemplate& figureTemplate) {
    if (!figureTemplate || CharacterIsLoaded(figureTemplate.id))
        return;
    if (figureTemplate.id.empty()) {
        engine::Log::Warning("A character figure without an id cannot be loaded");
        return;
    }
    VNCharacter* character = figureTemplate.figure.Instantiate(gameObject());
    if (!character) {
        engine::Log::Warning("Character " + figureTemplate.id + " could not be made from its figure");
        return;
    }
    // Must be inactive from the start: `SetPosition` takes an inactive figure for one that has yet
    // to enter.
    character->gameObject()->SetActive(false);
    CharacterTransformInfo info;
    info.character = character;
    loadedCharacters.emplace(figureTemplate.id, info);
    notify(StageAction::Load, figureTemplate.id);
}

VNCharacter* VNCharacterManager::GetCharacter(std::string_view charID) const {
    const CharacterTransformInfo* info = find(charID);
    return info ? info->character.Get() : nullptr;
}

// Tests for the record, not the figure, so an id whose figure was destroyed still counts as
// loaded, and `AddCharacter` does not copy it again.
bool VNCharacterManager::CharacterIsLoaded(std::string_view charID) const {
    return find(charID) != nullptr;
}

bool VNCharacterManager::CharacterIsLoaded(const FigureTemplate& figureTemplate) const {
    return figureTemplate && CharacterIsLoaded(figureTemplate.id);
}

bool VNCharacterManager::CharacterIsOnScreen(std::string_view charID) const {
    const CharacterTransformInfo* info = find(charID);
    return info && info->IsOnScreen();
}

bool VNCharacterManager::CharacterIsOnScreen(const FigureTemplate& figureTemplate) const {
    return figureTemplate && CharacterIsOnScreen(figureTemplate.id);
}

// Counts slot entries rather than active objects, so a figure still sliding out is left out here
// although `CharacterIsOnScreen` reports it.
int VNCharacterManager::NumberOfOnScreenCharacter() const {
    std::size_t count = 0;
    for (const auto& slot : positionCharacterList)
        count += slot.size();
    return static_cast<int>(count);
}

// Recomputes the target of everyone in the slot, since one arrival or departure shifts all the
// neighbours.
void VNCharacterManager::updatePosition(int pos, float animationDuration) {
    ensureSlotLists();
    if (!validSlot(pos))
        return;
    auto& slot = positionCharacterList[static_cast<std::size_t>(pos)];
    // A figure destroyed under the manager has nothing left to stand anywhere.
    std::erase_if(slot, [](CharacterTransformInfo* info) { return !figureObject(*info); });
    engine::Log::Info("Updating Position : " + std::to_string(pos) +
                      " , count : " + std::to_string(slot.size()));
    const engine::Vec3 p = Positions[static_cast<std::size_t>(pos)];
    const float n = static_cast<float>(slot.size());
    for (std::size_t i = 0; i < slot.size(); ++i) {
        CharacterTransformInfo& info = *slot[i];
        // `SetPosition` stores a distance above 0 before listing the figure, so this never divides
        // by zero. Distance 2 gives k = 0.5, half size.
        const float k = 1 / info.distance;
        const float index = static_cast<float>(i);
        // Both old values and the entering flag are read before they change: the targets are
        // overwritten just below, and `moveCharacter` clears the flag.
        const engine::Vec3 oldPosition = info.actualPosition, oldScale = info.actualScale;
        const bool entering = info.EnteringScreen;
        info.actualScale = {k, k, 1};
        // Centres the row on the slot: with spread 2.3, two figures stand at -1.15 and +1.15, and
        // a single one at 0. With the default offset and scale, distance 2 raises a figure by (1 -
        // 0.5) * 8 = 4. The 0.1 step in z keeps neighbours at equal distance from sharing one
        // depth.
        info.actualPosition = {p.x + spread * (index - (n - 1) / 2),
                               p.y - (k - ypositionOffSet) * ypositionScale, p.z - (index * 0.1f + k)};
        engine::Log::Info(info.character->characterName + " : " + formatPosition(info.actualPosition));
        moveCharacter(info, pos, animationDuration);
        // A figure whose target did not change is still moved above, but listeners are not told.
        if (entering || !(oldPosition == info.actualPosition) || !(oldScale == info.actualScale))
            TargetChanged.Invoke(info, entering ? StageAction::Enter : StageAction::Move);
    }
}

// Expects `updatePosition` to have stored the new target already; this only brings the object
// there.
void VNCharacterManager::moveCharacter(CharacterTransformInfo& info, int pos, float animationDuration) {
    engine::GameObject* object = figureObject(info);
    if (!object)
        return;
    // Whatever moved the figure before (an unfinished entrance, an exit that would hide it on completion,
    // a bounce) gives way to the new layout.
    engine::Tweens().Kill(object);
    if (info.EnteringScreen) {
        const int entry = entryPointForSlot(pos);
        object->SetActive(true);
        if (entry < static_cast<int>(EntryPoint.size())) {
            const engine::Vec3 e = EntryPoint[static_cast<std::size_t>(entry)];
            const float k = 1 / info.distance;
            // Uses the same height and depth shift as the slot formula, so the figure starts its
            // slide already at the level its distance calls for.
            object->SetWorldPosition({e.x, e.y - (k - ypositionOffSet) * ypositionScale, e.z - k});
        } else {
            engine::Log::Warning("Entry point " + std::to_string(entry) + " is not configured; " +
                                 info.character->id + " appears in its slot");
            object->SetWorldPosition(info.actualPosition);
        }
        // Set at once, so the figure enters at its final size instead of growing on the way.
        object->transform.localScale = info.actualScale;
        // Cleared here so that the next layout of the slot moves the figure from where it is, not
        // from the entry point again.
        info.EnteringScreen = false;
    }
    if (animationDuration > 0) {
        // Needed even for a plain move: a bounce killed above may have left the scale off its
        // resting value.
        engine::TweenScale(*object, info.actualScale, animationDuration);
        engine::TweenMove(*object, info.actualPosition, animationDuration);
    } else {
        object->transform.localScale = info.actualScale;
        object->SetWorldPosition(info.actualPosition);
    }
}

// Leaves `info.position` as it was, because `ExitScreen` still needs it to close the gap. A figure
// never placed has -1 and is skipped.
void VNCharacterManager::removeFromSlot(CharacterTransformInfo& info) {
    if (!validSlot(info.position))
        return;
    auto& slot = positionCharacterList[static_cast<std::size_t>(info.position)];
    std::erase(slot, &info);
}

// Every refusal comes before the first change to the record or the lists, so a rejected request
// leaves the layout alone.
void VNCharacterManager::SetPosition(std::string_view charID, int pos, float distance,
                                     float animationDuration) {
    ensureSlotLists();
    CharacterTransformInfo* info = find(charID);
    if (!info) {
        engine::Log::Warning("Character " + std::string(charID) + " is not loaded; it cannot be placed");
        return;
    }
    if (!validSlot(pos)) {
        engine::Log::Warning("Character " + std::string(charID) + " cannot stand in slot " +
                             std::to_string(pos) + ": there are " + std::to_string(Positions.size()) +
                             " slots");
        return;
    }
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(distance > 0)) {
        engine::Log::Warning("Character " + std::string(charID) + " cannot stand at distance " +
                             std::to_string(distance) + ": it must be above 0");
        return;
    }
    if (!figureObject(*info)) {
        engine::Log::Warning("Character " + std::string(charID) + " has lost its figure");
        return;
    }
    // Read before anything changes. A figure still sliding out is active and so counts as moving:
    // it turns back from where it is.
    const bool entering = !info->IsOnScreen();
    if (!entering) {
        if (validSlot(info->position)) {
            auto& old = positionCharacterList[static_cast<std::size_t>(info->position)];
            if (std::find(old.begin(), old.end(), info) != old.end()) {
                // Taken out and laid out without it first, even when the slot stays the same.
                // Placing A again in a slot holding A, B therefore gives B, A.
                std::erase(old, info);
                updatePosition(info->position, animationDuration);
            }
        }
    } else {
        info->EnteringScreen = true;
    }
    info->position = pos;
    info->distance = distance;
    auto& slot = positionCharacterList[static_cast<std::size_t>(pos)];
    // Guards against a double entry when a figure was made inactive without leaving its slot list.
    if (std::find(slot.begin(), slot.end(), info) == slot.end())
        slot.push_back(info);
    updatePosition(pos, animationDuration);
    notify(entering ? StageAction::Enter : StageAction::Move, std::string(charID), pos, distance,
           animationDuration);
}

void VNCharacterManager::ExitScreen(std::string_view charID, int exitPoint, float animationDuration) {
    ensureSlotLists();
    CharacterTransformInfo* info = find(charID);
    if (!info) {
        engine::Log::Warning("Character " + std::string(charID) + " is not loaded; it cannot leave");
        return;
    }
    if (!info->IsOnScreen())
        return;
    engine::GameObject* object = figureObject(*info);
    // Also drops the completion of an earlier exit, so a second exit restarts the slide with its
    // own hiding step.
    engine::Tweens().Kill(object);
    const bool known = exitPoint >= 0 && exitPoint < static_cast<int>(EntryPoint.size());
    if (!known)
        engine::Log::Warning("Entry point " + std::to_string(exitPoint) + " is not configured; " +
                             std::string(charID) + " leaves at once");
    const float duration = known ? animationDuration : 0;
    // Only x changes, so the figure leaves at its own height and depth.
    if (known)
        info->actualPosition.x = EntryPoint[static_cast<std::size_t>(exitPoint)].x;
    if (duration > 0) {
        // The slide may outlive the figure, so the callback holds a handle and checks it rather
        // than keeping the raw pointer.
        engine::Handle<engine::GameObject> figure(object);
        engine::TweenMove(*object, info->actualPosition, duration).OnComplete([figure] {
            if (engine::GameObject* o = figure.Get())
                o->SetActive(false);
        });
    } else {
        object->SetActive(false);
    }
    // Must come before the layout below, which would otherwise give the leaving figure a slot
    // target again and kill its exit slide.
    removeFromSlot(*info);
    TargetChanged.Invoke(*info, StageAction::Exit);
    // Neighbours close up over the requested time, even when an unknown entry point made the
    // figure itself vanish at once.
    updatePosition(info->position, animationDuration);
    notify(StageAction::Exit, std::string(charID), exitPoint, info->distance, duration);
}

void VNCharacterManager::ExitAllCharacter() {
    // Walks every loaded figure rather than the slots, because one that is sliding out is in no
    // slot but must be hidden too.
    for (auto& [id, info] : loadedCharacters) {
        if (engine::GameObject* object = figureObject(info)) {
            const bool wasOnStage = object->ActiveSelf();
            engine::Tweens().Kill(object);
            object->SetActive(false);
            if (wasOnStage)
                TargetChanged.Invoke(info, StageAction::Exit);
        }
        info.EnteringScreen = false;
    }
    // The records keep their old `position`; a later placement enters from off stage and does not
    // consult it.
    for (auto& slot : positionCharacterList)
        slot.clear();
    notify(StageAction::HideAll, "");
}

// Matches the display name, not the id, so several figures can react to one speaker.
void VNCharacterManager::DialogBounce(const std::string& characterName) {
    const std::string wanted = lowerCase(characterName);
    for (auto& [id, info] : loadedCharacters) {
        VNCharacter* character = info.character.Get();
        if (!character || lowerCase(character->characterName) != wanted)
            continue;
        engine::GameObject* object = character->gameObject();
        // Any running tween counts, so a bounce neither disturbs a slide nor piles onto an earlier
        // bounce.
        if (engine::Tweens().IsTweening(object))
            continue;
        engine::Tweens().PunchScale(*object, {0.01f, 0.01f, 0.01f}, 0.1f, 10, 1);
        notify(StageAction::Bounce, id);
    }
}

// Gives the target of the last layout or exit, which differs from the object's real place while it
// slides.
engine::Vec3 VNCharacterManager::GetCharacterActualPosition(std::string_view charID) const {
    const CharacterTransformInfo* info = find(charID);
    return info ? info->actualPosition : engine::Vec3{};
}

void VNCharacterManager::ChangeEmotion(std::string_view charID, const std::string& emotionID) {
    VNCharacter* character = GetCharacter(charID);
    if (!character) {
        // A loaded id whose figure is gone returns without a warning; only an unknown id is
        // logged.
        if (!CharacterIsLoaded(charID))
            engine::Log::Warning("Character " + std::string(charID) + " is not loaded; no emotion " +
                                 emotionID);
        return;
    }
    character->ChangeEmotion(emotionID);
    // Position and distance are filled with -1 and duration with 0 because they precede `value` in
    // the parameter list.
    notify(StageAction::Emotion, std::string(charID), -1, -1, 0, emotionID);
}

// Unlike an emotion, an unknown id is ignored without a warning. Listeners receive the skin but
// not the part name.
void VNCharacterManager::ChangeSkin(std::string_view charID, const std::string& partName,
                                    const std::string& skinID) {
    VNCharacter* character = GetCharacter(charID);
    if (!character)
        return;
    character->ChangeSkin(partName, skinID);
    notify(StageAction::Skin, std::string(charID), -1, -1, 0, skinID);
}
