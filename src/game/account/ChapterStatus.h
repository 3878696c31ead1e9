#pragma once
// One chapter's progress record as the server keeps it, plus the rule that turns it, the catalogue and
// the player's story keys into the chapter's progress state. The record knows nothing of saving; the
// account holds the records and sends them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

enum class Progress : std::int32_t {
    NotAvailable = 0,  // not released yet
    Locked = 1,
    Unlocked = 2,  // may be started, not started
    Playing = 3,   // started, not completed
    Completed = 4,
};

// The state's own name ("NotAvailable", "Playing"), as logs and captions show it.
std::string_view ProgressName(Progress progress);

struct ChapterStatus {
    // The JSON keys are the field names, in this order. The braces on the strings let callers use
    // designated initialisers without missing-initialiser warnings.
    std::int32_t id = 0;
    std::string user_id{};
    std::int32_t book_id = 0;  // book 0 is the prologue book
    std::int32_t chapter_id = 0;
    std::int32_t chapter_index = 0;  // row ID reached; above 0 means in progress
    std::int32_t complete_count = 0;
    std::int32_t reset_count = 0;
    bool is_completed_chapter = false;
    std::string game_name{};
    std::string create_date{};
    std::string update_date{};
    std::string requiredKey{};  // story key that must be set before the chapter unlocks

    // Evaluated on every read from the catalogue and the account as they are now; nothing is cached.
    Progress progressStatus() const;
    // The chapter's content archive, "bk{book_id}_ch{chapter_id}".
    std::string bundle_name() const;

    // Overwrites the fields whose keys are present; a value it cannot read keeps its field and logs a
    // warning. False, and nothing changed, for a reply that is not an object.
    bool ApplyJson(const nlohmann::json& reply);
    // Every field as a number, flag or string, keys in declaration order.
    nlohmann::ordered_json ToJson() const;
    // The compact text of ToJson; text that is not valid UTF-8 is replaced rather than thrown on.
    std::string ToJsonText() const;
    // A fresh record with the keys present applied; nothing for text that is not JSON, not an object, or
    // with any value that cannot be read.
    static std::optional<ChapterStatus> FromJson(const nlohmann::json& value);
    static std::optional<ChapterStatus> FromJsonText(std::string_view text);

    bool operator==(const ChapterStatus&) const = default;
};
