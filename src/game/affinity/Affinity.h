#pragma once
// The player's standing with each love interest, recomputed on demand from story keys: a scene that
// earns affinity writes its key with the number of the play-through it was earned in, and CheckAll sums
// per character slot the points of every known key earned in the latest play-through of its chapter.
// A score that reaches an unlock rule writes the rule's key (a hidden chapter's required key) through
// the current chapter's save and shows a notice. It stores no score anywhere; the dictionaries come
// from the "affinity" archive.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "game/account/ChapterStatus.h"
#include "game/affinity/AffinityDictionary.h"
#include "game/affinity/UnlockableKeyDictionary.h"
#include "game/core/Singleton.h"

class Affinity : public Singleton<Affinity> {
public:
    static constexpr const char* BundleName = "affinity";
    static constexpr const char* UnlockNotice = "You have unlocked a hidden chapter!";
    static constexpr const char* UnlockedValue = "unlocked";
    static constexpr int DefaultSlotCount = 2;

    // Missing (null) entries are skipped.
    std::vector<std::shared_ptr<const AffinityDictionary>> dictionaries;
    std::vector<std::shared_ptr<const UnlockableKeyDictionary>> unlockablesDictionaries;
    // The last computed score per slot; slot 0 is AffinityTarget 1.
    std::vector<int> characterScore = std::vector<int>(DefaultSlotCount, 0);

    // Raised at the end of every evaluation with the scores it computed, and with each unlock key it
    // wrote (hidden chapters here, CGs by the unlock command).
    engine::Event<const std::vector<int>&> Evaluated;
    engine::Event<const std::string&> Unlocked;

    // complete_count + reset_count, plus 1 while the chapter is not completed: 1 on a first play, also
    // after it was completed; 3 after one completion and one restart.
    static int PlayThrough(const ChapterStatus& status);

    // Recomputes characterScore and performs the unlocks it reaches. An unlock key reads as unset until
    // the server has accepted its save, so the keys already sent are remembered and not sent again.
    void CheckAll();
    // CheckAll, then the score of that slot; 0 outside characterScore.
    int GetAffinity(int index);
    // The most points all dictionaries can give together.
    int GetTotal() const;

    // The tables of a book by their asset names, "AffinityDictionary_Book{book}" and
    // "Unlockables_Book{book}".
    static std::string AffinityDictionaryName(int book);
    static std::string UnlockablesName(int book);
    using ContentReader = std::function<std::optional<std::string>(const std::string& assetName)>;
    // Replaces both lists with the book's two tables read through `read`. A table that is missing or
    // does not read is logged and leaves its list empty; false then. Entries for a slot beyond
    // characterScore are warned about (they never count).
    bool LoadBookDictionaries(const ContentReader& read, int book = 1);

private:
    // Unlock keys whose save is under way, with the player they were saved for; an entry goes once its
    // key reads as set.
    std::vector<std::pair<std::string, std::string>> unlocksSent;
};
