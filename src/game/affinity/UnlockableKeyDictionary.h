#pragma once
// The unlock rules, as content: each names the key to write (the required key of a hidden chapter),
// the character slot whose score counts and the score it needs. It is read from a JSON table of the
// "affinity" archive; performing the unlocks is Affinity's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UnlockableKey {
    std::string key;
    int AffinityTarget = 0;  // the character slot, counted from 1
    int AffinityAmount = 0;  // the score needed (at least this many points)
};

struct UnlockableKeyDictionary {
    std::vector<UnlockableKey> unlockableKeys;

    // {"unlockableKeys": [{"key": "...", "AffinityTarget": 1, "AffinityAmount": 10}, ...]}. Nothing, with
    // `error` naming the field, for text that is not such a table; unknown fields are ignored.
    static std::optional<UnlockableKeyDictionary> FromJson(std::string_view text, std::string& error);
};
