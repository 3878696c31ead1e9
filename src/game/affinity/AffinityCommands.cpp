/*
 * Carries out commands that record story progress and give the player feedback on it. Keys are
 * written through StoryKeys with the current chapter; chapter-complete lines go to the reward list
 * that CameraEffectManager holds, and notices go to NotificationBar. The managers are looked up at
 * the moment of use and may be absent, in which case the step that needs them is left out.
 */
#include "game/affinity/AffinityCommands.h"

#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "game/account/PlayerAccount.h"
#include "game/account/StoryKeys.h"
#include "game/affinity/Affinity.h"
#include "game/popup/NotificationBar.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"

namespace {

// An account object alone is not enough: without a user ID the player counts as logged out, and
// AddAffinityCommand and AddKeyCommand write no key.
bool loggedIn() {
    PlayerAccount* account = PlayerAccount::Instance();
    return account && !account->UserID().empty();
}

void addReward(std::string_view line) {
    if (line.empty())
        return;
    if (CameraEffectManager* effects = CameraEffectManager::Instance())
        if (CompleteChapterRewardList* rewards = effects->RewardList.Get())
            rewards->AddReward(std::string(line));
}

// The like effect beside the character's head: left of and in front of its stage position.
void playLikeEffect(int characterID) {
    if (characterID < 0)
        return;
    VNCharacterManager* characters = VNCharacterManager::Instance();
    CameraEffectManager* effects = CameraEffectManager::Instance();
    // The stage is asked by text ID, so 7 is looked up as "7"; an ID written with a leading zero
    // would not match.
    const std::string id = std::to_string(characterID);
    if (!characters || !effects || !characters->CharacterIsOnScreen(id) || !effects->likeParticleTemplate)
        return;
    // The character's own height is discarded: one standing at (1, 0.5, 0) gets the effect at
    // (-1.3, 2, -1).
    engine::Vec3 at = characters->GetCharacterActualPosition(id) + engine::Vec3{-2.3f, 0, -1};
    at.y = AddAffinityCommand::LikeEffectHeight;
    likeParticleObject* like = effects->likeParticleTemplate.Instantiate(nullptr);
    if (!like)
        return;
    engine::GameObject* object = like->gameObject();
    object->SetWorldPosition(at);
    object->transform.localEulerAngles = {};
    object->SetActive(true);
}

}  // namespace

// The saved number is that of the play-through under way: 2 completions and 1 reset give "4". The
// reward line stands outside the conditions, so it is added even when no key is written.
void AddAffinityCommand::saveKeyAndReward() const {
    if (!KeyTitle.empty() && loggedIn())
        if (std::shared_ptr<ChapterStatus> record = StoryKeys::CurrentChapterSave())
            StoryKeys::SaveWithCurrentChapter(
                std::string(KeyTitle), std::to_string(record->complete_count + record->reset_count + 1));
    addReward(ResultObjectText);
}

// CheckAll comes after the key is written, so that the evaluation can take in the scene just
// played.
void AddAffinityCommand::Execute(engine::Component&) {
    saveKeyAndReward();
    playLikeEffect(characterID);
    if (Affinity* affinity = Affinity::Instance())
        affinity->CheckAll();
}

// Leaves the scores unevaluated here; AffinityBranchCommand::getJumpDesID and AffinityBar::Show
// call CheckAll themselves before they read a score.
void AddAffinityCommand::Skip(engine::Component&) {
    saveKeyAndReward();
}

void AddKeyCommand::Execute(engine::Component&) {
    if (KeyTitle.empty() || !loggedIn())
        return;
    StoryKeys::SaveWithCurrentChapter(std::string(KeyTitle), std::string(KeyValue));
}

void UnlockCGCommand::Execute(engine::Component&) {
    // Stored before the checks below, so it names the last CG met even when that CG was unlocked
    // earlier or there is no chapter save.
    engine::PlayerPrefs::SetString(PersistKey_LastCG, CGName);
    if (!StoryKeys::CurrentChapterSave())
        return;
    PlayerAccount* account = PlayerAccount::Instance();
    // A key that already has a value means the CG was unlocked before, so playing the row again
    // gives no second event, notice or chapter-complete line.
    if (!account || !account->GetKeyValue(CGName).empty())
        return;
    const std::string key(CGName);
    StoryKeys::SaveWithCurrentChapter(key, Affinity::UnlockedValue);
    if (Affinity* affinity = Affinity::Instance())
        affinity->Unlocked.Invoke(key);
    // By now the unlock has been saved and announced to listeners; an empty text leaves out just
    // the notice and the panel line.
    if (NotificationText.empty())
        return;
    if (NotificationBar* bar = NotificationBar::Instance())
        bar->ShowText(std::string(NotificationText));
    addReward(NotificationText);
}

void ShowNotificationCommand::DelayableExecute(engine::Component&) {
    NotificationBar::ShowNotification(std::string(message));
}

REGISTER_COMMAND(AddAffinityCommand,
                 "Earns affinity: saves its key with the number of the chapter's play-through, shows the "
                 "like effect over the character and adds a line to the chapter-complete panel.",
                 Field("KeyTitle", &AddAffinityCommand::KeyTitle,
                       "the affinity key to save, as the affinity dictionary lists it"),
                 Field("characterID", &AddAffinityCommand::characterID,
                       "the stage character (its ID as a number) that gets the like effect; -1 for none"),
                 Field("ResultObjectText", &AddAffinityCommand::ResultObjectText,
                       "a line for the chapter-complete panel; empty for none"));
REGISTER_COMMAND(AddKeyCommand, "Saves a story key with the current chapter.",
                 Field("KeyTitle", &AddKeyCommand::KeyTitle, "the story key"),
                 Field("KeyValue", &AddKeyCommand::KeyValue, "its value"));
REGISTER_COMMAND(UnlockCGCommand,
                 "Unlocks a CG for the gallery: saves its key as \"unlocked\" and shows a notice, also "
                 "when the row is skipped.",
                 Field("CGName", &UnlockCGCommand::CGName, "the CG's key, the name of its book"),
                 Field("NotificationText", &UnlockCGCommand::NotificationText,
                       "the notice and the chapter-complete line; empty for none"));
REGISTER_COMMAND(ShowNotificationCommand, "Shows a notice on the sliding notification bar.",
                 Field("message", &ShowNotificationCommand::message, "the notice"),
                 Field("delay", &ShowNotificationCommand::delay, "seconds after the row starts"));

// A negative ID and an empty title are legal ways to ask for nothing, so they are not looked up.
REGISTER_LINT(AddAffinityCommand, [](const AddAffinityCommand& command, LintContext& lint) {
    if (command.characterID >= 0)
        lint.RequireKnown("character", std::to_string(command.characterID), "characterID",
                          "the like effect never shows");
    if (!command.KeyTitle.empty())
        lint.RequireKnown("affinity key", command.KeyTitle, "KeyTitle", "the scene never scores");
});

// CGName has no such "none" value, so an empty one is an error in itself.
REGISTER_LINT(UnlockCGCommand, [](const UnlockCGCommand& command, LintContext& lint) {
    if (command.CGName.empty())
        lint.Error("is empty: there is no CG to unlock", "CGName");
    else
        lint.RequireKnown("CG", command.CGName, "CGName", "the gallery never shows what it unlocks");
});
