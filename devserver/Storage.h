#pragma once
// The server's storage: accounts, chapter records, story keys and the action log, reached through
// transactions. The endpoints keep every rule (what a restart changes, what a price costs); a store
// only keeps rows, so that another database can stand in for SQLite behind the same interface.
// Stores report failures by throwing StorageError, which the HTTP layer answers as a temporary fault.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct AccountRow {
    std::string userId;
    std::string token;
    std::string facebookId;  // empty when no social login is linked
    std::string languageCode;
    std::int64_t gemCount = 0;
    std::int64_t keyCount = 0;
    std::string createDate;
    std::string loginDate;
    std::int64_t loginCount = 0;
    std::int64_t rewardDay = -1;  // UTC day (days since 1970) of the claims counted in rewardClaims
    std::int64_t rewardClaims = 0;
};

struct ChapterRow {
    std::int64_t id = 0;  // 0 until stored
    std::string userId;
    std::int64_t bookId = 0;
    std::int64_t chapterId = 0;
    std::int64_t chapterIndex = 0;
    std::int64_t completeCount = 0;
    std::int64_t resetCount = 0;
    bool completed = false;
    std::string gameName;
    std::string createDate;
    std::string updateDate;
    std::string requiredKey;
    bool paid = false;  // the chapter's heart price has been taken
};

struct StoryKeyRow {
    std::string key;
    std::string value;
};

struct ActionRow {
    std::int64_t id = 0;
    std::string userId;
    std::string actionType;
    std::string actionContent;
    std::int64_t bookId = 0;
    std::int64_t chapterId = 0;
    std::string createDate;
    std::int64_t price = 0;
};

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One transaction. Without Commit, the destructor rolls everything back.
class StorageTx {
public:
    virtual ~StorageTx() = default;

    virtual std::optional<AccountRow> FindAccount(std::string_view userId) = 0;
    virtual std::optional<AccountRow> FindAccountByFacebookId(std::string_view facebookId) = 0;
    virtual void InsertAccount(const AccountRow& account) = 0;
    // Writes every field but userId and createDate.
    virtual void UpdateAccount(const AccountRow& account) = 0;

    // The account's chapter records, by book and then chapter.
    virtual std::vector<ChapterRow> Chapters(std::string_view userId) = 0;
    virtual std::optional<ChapterRow> FindChapter(std::string_view userId, std::int64_t bookId,
                                                  std::int64_t chapterId) = 0;
    // Inserts a record whose id is 0 (and sets its id), else updates the record with that id.
    virtual void SaveChapter(ChapterRow& chapter) = 0;

    // The account's story keys in the order they were first set.
    virtual std::vector<StoryKeyRow> StoryKeys(std::string_view userId) = 0;
    virtual void SetStoryKey(std::string_view userId, std::string_view key, std::string_view value) = 0;

    // The latest `limit` actions of the account, oldest first.
    virtual std::vector<ActionRow> Actions(std::string_view userId, int limit) = 0;
    virtual void AddAction(ActionRow& action) = 0;

    virtual void Commit() = 0;
};

class Storage {
public:
    enum class Access { Read, Write };

    virtual ~Storage() = default;
    // Write transactions run one at a time; read transactions see a consistent snapshot.
    virtual std::unique_ptr<StorageTx> Begin(Access access) = 0;
};

}  // namespace devserver
