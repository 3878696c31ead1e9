/*
 * Works out a chapter's progress state and converts its record to and from JSON. The state
 * combines this record with the catalogue and account singletons. Server replies are read
 * leniently by ApplyJson, stored text strictly by FromJson.
 */
#include "game/account/ChapterStatus.h"

#include "game/account/BookList.h"
#include "game/account/PlayerAccount.h"
#include "game/account/RecordJson.h"

std::string_view ProgressName(Progress progress) {
    switch (progress) {
        case Progress::NotAvailable:
            return "NotAvailable";
        case Progress::Locked:
            return "Locked";
        case Progress::Unlocked:
            return "Unlocked";
        case Progress::Playing:
            return "Playing";
        case Progress::Completed:
            return "Completed";
    }
    // Reached only by a number outside the enum, such as one cast from an integer.
    return "Unknown";
}

Progress ChapterStatus::progressStatus() const {
    // A book missing from the catalogue (or no catalogue yet, as in the first prologue) skips the lock
    // rules, so such a chapter is never NotAvailable or Locked.
    BookList* catalogue = BookList::Instance();
    if (const Book* book = catalogue ? catalogue->TryFindBook(book_id) : nullptr) {
        // The story key is tested before the release, so an unreleased chapter whose key is
        // missing reads as Locked, not NotAvailable.
        if (!requiredKey.empty()) {
            PlayerAccount* account = PlayerAccount::Instance();
            // With no account the key cannot be looked up and counts as not set.
            if (!account || account->GetKeyValue(requiredKey).empty())
                return Progress::Locked;
        }
        // With 5 chapters released and progress at 3, chapter 6 is NotAvailable, chapter 4 is
        // Locked and chapter 3 goes on to the record's own state.
        if (book->released_chapter < chapter_id)
            return Progress::NotAvailable;
        if (book->bookChapterProgress() < chapter_id)
            return Progress::Locked;
    }
    // Completion wins over chapter_index, so a completed chapter with a row still stored is not
    // Playing.
    if (is_completed_chapter)
        return Progress::Completed;
    return chapter_index > 0 ? Progress::Playing : Progress::Unlocked;
}

std::string ChapterStatus::bundle_name() const {
    // Numbers are not padded: book 2, chapter 5 gives "bk2_ch5".
    return "bk" + std::to_string(book_id) + "_ch" + std::to_string(chapter_id);
}

bool ChapterStatus::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyRecordReply("ChapterStatus", reply, *this);
}

nlohmann::ordered_json ChapterStatus::ToJson() const {
    // The ordered type keeps keys as inserted; plain json would sort them.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    recordjson::Fields<ChapterStatus>::Visit(*this,
                                             [&](const char* key, const auto& field) { out[key] = field; });
    return out;
}

std::string ChapterStatus::ToJsonText() const {
    return ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<ChapterStatus> ChapterStatus::FromJson(const nlohmann::json& value) {
    // A record the game stored itself: one field it cannot read means the text is not what it wrote.
    ChapterStatus record;
    recordjson::Faults faults;
    if (!recordjson::ApplyRecord(value, record, faults) || !faults.empty())
        return std::nullopt;
    return record;
}

std::optional<ChapterStatus> ChapterStatus::FromJsonText(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return FromJson(value);
}
