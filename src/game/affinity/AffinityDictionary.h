#pragma once
// One group of affinity-earning scenes, as content: the story keys those scenes write, each with the
// chapter that holds it, the character slot it counts for and its points, and the most the group can
// give. It is read from a JSON table of the "affinity" archive; scoring is Affinity's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AffinityKey {
    std::string key;  // the story key the scene writes
    int book = 0;
    int chapter = 0;
    int AffinityTarget = 0;  // the character slot, counted from 1
    int AffinityAmount = 0;
};

struct AffinityDictionary {
    std::vector<AffinityKey> affinityKeys;
    int Total = 0;

    // {"affinityKeys": [{"key": "...", "book": 1, "chapter": 3, "AffinityTarget": 1,
    // "AffinityAmount": 5}, ...], "Total": 10}. Nothing, with `error` naming the field, for text that is
    // not such a table; unknown fields are ignored.
    static std::optional<AffinityDictionary> FromJson(std::string_view text, std::string& error);
};
