/*
 * Finds the account's save record for the chapter that GameStatus holds as current, and passes it
 * with the new keys to PlayerAccount::SaveBookStatus, which runs the save as a task.
 */
#include "game/account/StoryKeys.h"

#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"

namespace StoryKeys {

std::shared_ptr<ChapterStatus> CurrentChapterSave() {
    GameStatus* status = GameStatus::Instance();
    PlayerAccount* account = PlayerAccount::Instance();
    if (!status || !account || !status->CurrentChapter)
        return nullptr;
    return account->GetSaveData(status->CurrentChapter->book_id, status->CurrentChapter->chapter_id);
}

bool SaveWithCurrentChapter(std::vector<KeyValuePair> keys) {
    std::shared_ptr<ChapterStatus> record = CurrentChapterSave();
    if (!record)
        return false;
    // The account needs no second null check, since a record is only found through it. True means
    // the save was handed over, not that the server accepted it.
    PlayerAccount::Instance()->SaveBookStatus(record, std::move(keys));
    return true;
}

bool SaveWithCurrentChapter(const std::string& key, const std::string& value) {
    std::vector<KeyValuePair> keys;
    keys.emplace_back(key, value);
    return SaveWithCurrentChapter(std::move(keys));
}

}  // namespace StoryKeys
