#pragma once
// Story keys written during play: each goes to the server with the save record of the current chapter
// (GameStatus) and joins the account's own list only once the server has accepted it, so until then
// GetKeyValue still answers the old value. The story's commands, the choice box and the name prompt
// write keys only through here; reading stays with PlayerAccount::GetKeyValue.

#include <memory>
#include <string>
#include <vector>

#include "game/account/ChapterStatus.h"
#include "game/account/KeyValuePair.h"

namespace StoryKeys {

// The account's record of the current chapter, found or made by GetSaveData with the current chapter's
// book and chapter IDs; nullptr when no chapter is current or the account has no records yet.
std::shared_ptr<ChapterStatus> CurrentChapterSave();

// Saves the pairs with the current chapter's record. False, and nothing sent, when there is no record.
bool SaveWithCurrentChapter(std::vector<KeyValuePair> keys);
bool SaveWithCurrentChapter(const std::string& key, const std::string& value);

}  // namespace StoryKeys
