/*
 * Scores affinity from story keys and turns high scores into unlock keys, working from two lists
 * of tables that LoadBookDictionaries fills. CheckAll runs in two passes: entries whose key
 * matches the chapter's play-through add points to characterScore, then the unlock rules are
 * tested against those sums. GetAffinity runs that evaluation before it answers, while GetTotal
 * reads the tables alone. With empty lists the scores come out as 0 and nothing unlocks.
 * unlocksSent carries over between evaluations and holds back keys whose save has not come through
 * yet.
 */
#include "game/affinity/Affinity.h"

#include <algorithm>
#include <charconv>

#include "engine/Log.h"
#include "game/account/PlayerAccount.h"
#include "game/account/StoryKeys.h"
#include "game/popup/NotificationBar.h"

namespace {

// A decimal integer, or 0 for text that is not one.
int readNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Both tests are needed: "3x" parses as 3 but stops before the end, and a number too large for
    // int sets ec.
    return ec == std::errc() && ptr == end ? value : 0;
}

// One table by name; logs and gives nothing when it is missing or does not read.
template <class Table>
std::optional<Table> loadTable(const Affinity::ContentReader& read, const std::string& name) {
    // Calling an empty std::function would throw, so a null reader counts as a missing table.
    std::optional<std::string> text = read ? read(name) : std::nullopt;
    if (!text) {
        engine::Log::Error("[Affinity] The table '" + name + "' is missing");
        return std::nullopt;
    }
    std::string error;
    std::optional<Table> table = Table::FromJson(*text, error);
    if (!table)
        engine::Log::Error("[Affinity] The table '" + name + "' does not read: " + error);
    return table;
}

}  // namespace

int Affinity::PlayThrough(const ChapterStatus& status) {
    return status.complete_count + status.reset_count + (status.is_completed_chapter ? 0 : 1);
}

void Affinity::CheckAll() {
    // Points are added up from 0 on each run; without this a second call would double them.
    std::fill(characterScore.begin(), characterScore.end(), 0);
    PlayerAccount* account = PlayerAccount::Instance();
    // Targets count from 1: with two slots, 1 and 2 map to indexes 0 and 1, while 0 or 3 gives
    // nullptr.
    auto slot = [this](int target) -> int* {
        return target >= 1 && target <= static_cast<int>(characterScore.size())
                   ? &characterScore[static_cast<std::size_t>(target - 1)]
                   : nullptr;
    };
    auto keyValue = [account](const std::string& key) {
        return account ? account->GetKeyValue(key) : std::string();
    };

    for (const auto& dictionary : dictionaries) {
        if (!dictionary)
            continue;
        for (const AffinityKey& entry : dictionary->affinityKeys) {
            const std::string value = keyValue(entry.key);
            if (value.empty())
                continue;
            // A chapter the account has no record of is on its first play-through.
            std::shared_ptr<ChapterStatus> record =
                account ? account->GetSaveData(entry.book, entry.chapter) : nullptr;
            const int playThrough = record ? PlayThrough(*record) : 1;
            // Only an exact match counts: a key holding "1" scores on the first play, but after
            // one completion and one restart the number is 3 and its points drop out.
            if (readNumber(value) != playThrough)
                continue;
            if (int* score = slot(entry.AffinityTarget)) {
                engine::Log::Info(entry.key + "Scored!");
                *score += entry.AffinityAmount;
            }
        }
    }

    const std::string user = account ? account->UserID() : std::string();
    // Another player's entries stay, because keyValue can only answer for the current account.
    std::erase_if(unlocksSent,
                  [&](const auto& sent) { return sent.first == user && !keyValue(sent.second).empty(); });
    // Must follow the scoring loop, since a rule compares against the finished sum.
    for (const auto& dictionary : unlockablesDictionaries) {
        if (!dictionary)
            continue;
        for (const UnlockableKey& rule : dictionary->unlockableKeys) {
            const int* score = slot(rule.AffinityTarget);
            if (!score || *score < rule.AffinityAmount || !keyValue(rule.key).empty())
                continue;
            // Every evaluation until the server answers would otherwise show the notice and save again,
            // several times over at an affinity branch, which evaluates once per slot.
            const std::pair<std::string, std::string> sent{user, rule.key};
            if (std::find(unlocksSent.begin(), unlocksSent.end(), sent) != unlocksSent.end())
                continue;
            if (NotificationBar* bar = NotificationBar::Instance())
                bar->ShowText(UnlockNotice);
            // Without a record for the current chapter nothing is sent, so the key stays off the
            // list and a later evaluation tries the rule again.
            if (StoryKeys::SaveWithCurrentChapter(rule.key, UnlockedValue))
                unlocksSent.push_back(sent);
            Unlocked.Invoke(rule.key);
        }
    }
    // Handlers should use the scores passed here; GetAffinity would run CheckAll and raise this
    // event again.
    Evaluated.Invoke(characterScore);
}

int Affinity::GetAffinity(int index) {
    // Runs before the range check, so even an index outside the slots performs unlocks.
    CheckAll();
    if (index < 0 || index >= static_cast<int>(characterScore.size()))
        return 0;
    return characterScore[static_cast<std::size_t>(index)];
}

int Affinity::GetTotal() const {
    int total = 0;
    for (const auto& dictionary : dictionaries)
        if (dictionary)
            total += dictionary->Total;
    return total;
}

std::string Affinity::AffinityDictionaryName(int book) {
    return "AffinityDictionary_Book" + std::to_string(book);
}

std::string Affinity::UnlockablesName(int book) {
    return "Unlockables_Book" + std::to_string(book);
}

bool Affinity::LoadBookDictionaries(const ContentReader& read, int book) {
    // Cleared before reading, so a failed load leaves no tables of the previous book.
    dictionaries.clear();
    unlockablesDictionaries.clear();
    const int slots = static_cast<int>(characterScore.size());
    auto warnSlot = [slots](const std::string& table, const std::string& key, int target) {
        if (target > slots)
            engine::Log::Warning("[Affinity] " + table + ": '" + key + "' is for character slot " +
                                 std::to_string(target) + ", but there are " + std::to_string(slots) +
                                 "; it never counts");
    };
    const std::string affinityName = AffinityDictionaryName(book);
    std::optional<AffinityDictionary> affinity = loadTable<AffinityDictionary>(read, affinityName);
    if (affinity) {
        for (const AffinityKey& entry : affinity->affinityKeys)
            warnSlot(affinityName, entry.key, entry.AffinityTarget);
        // The slot warnings come first because the move empties the table's entries.
        dictionaries.push_back(std::make_shared<const AffinityDictionary>(std::move(*affinity)));
    }
    const std::string unlocksName = UnlockablesName(book);
    std::optional<UnlockableKeyDictionary> unlocks = loadTable<UnlockableKeyDictionary>(read, unlocksName);
    if (unlocks) {
        for (const UnlockableKey& rule : unlocks->unlockableKeys)
            warnSlot(unlocksName, rule.key, rule.AffinityTarget);
        unlockablesDictionaries.push_back(
            std::make_shared<const UnlockableKeyDictionary>(std::move(*unlocks)));
    }
    // Moving from the value inside an optional leaves has_value() true, so this still tells
    // whether both tables were read.
    return affinity.has_value() && unlocks.has_value();
}
