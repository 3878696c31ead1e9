#include "engine/KeyValueStore.h"

#include <sqlite3.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/UserFolders.h"

namespace engine {

namespace fs = std::filesystem;

// ---- MemoryKeyValueStore ----

namespace {

template <typename T, typename Map, typename Default>
T GetAs(const Map& values, std::string_view key, Default defaultValue) {
    auto it = values.find(key);
    if (it == values.end())
        return T(defaultValue);
    if (const T* value = std::get_if<T>(&it->second))
        return *value;
    return T(defaultValue);
}

}  // namespace

void MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    values.insert_or_assign(std::string(key), std::string(value));
}

std::string MemoryKeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return GetAs<std::string>(values, key, defaultValue);
}

void MemoryKeyValueStore::SetInt(std::string_view key, int value) {
    values.insert_or_assign(std::string(key), value);
}

int MemoryKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    return GetAs<int>(values, key, defaultValue);
}

void MemoryKeyValueStore::SetFloat(std::string_view key, float value) {
    values.insert_or_assign(std::string(key), value);
}

float MemoryKeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    return GetAs<float>(values, key, defaultValue);
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void MemoryKeyValueStore::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    if (it != values.end())
        values.erase(it);
}

void MemoryKeyValueStore::DeleteAll() {
    values.clear();
}

// ---- SqliteKeyValueStore ----

namespace {

// The type column keeps an int and a float with the same value apart.
enum ValueType : int { StringType = 0, IntType = 1, FloatType = 2 };

struct OpenFailure {
    std::string reason;
    // True when the file itself is the problem and moving it aside lets a fresh store start; false for
    // trouble such as a lock held by another process, where the file must be left alone.
    bool fileIsBad;
};

// Not SQLITE_CANTOPEN: it means the file could not be reached (no permission, a path too long for
// SQLite), which says nothing about what is in it.
bool CodeMeansFileIsBad(int code) {
    switch (code & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:
            return true;
        default:
            return false;
    }
}

OpenFailure FailureFrom(sqlite3* db, int code, std::string_view during) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {std::string(during) + ": " + message, CodeMeansFileIsBad(code)};
}

// Resets a statement when a call is done with it, whichever way the call leaves.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement;
};

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, not an empty string.
    sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

}  // namespace

struct SqliteStatements {
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~SqliteStatements() {
        for (sqlite3_stmt* statement : {put, get, remove, removeAll})
            sqlite3_finalize(statement);
    }
};

namespace {

struct OpenedStore {
    sqlite3* db = nullptr;
    std::unique_ptr<SqliteStatements> statements;
};

// SQLite's verdict is a header line and one line per problem; a log line takes the first few.
std::string OneLineVerdict(const std::string& verdict) {
    constexpr int kShownProblems = 3;
    std::string line;
    int problems = 0;
    std::size_t start = 0;
    while (start <= verdict.size()) {
        std::size_t end = verdict.find('\n', start);
        if (end == std::string::npos)
            end = verdict.size();
        const std::string part = verdict.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part.starts_with("*** "))
            continue;
        if (++problems <= kShownProblems)
            line += (line.empty() ? "" : "; ") + part;
    }
    if (problems > kShownProblems)
        line += "; and " + std::to_string(problems - kShownProblems) + " more";
    return line.empty() ? verdict : line;
}

std::optional<OpenFailure> QuickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return FailureFrom(db, rc, "reading the file");
    std::optional<OpenFailure> failure;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string text = verdict ? verdict : "";
        if (text != "ok")
            failure = OpenFailure{"integrity check failed: " + OneLineVerdict(text), true};
    } else {
        failure = FailureFrom(db, rc, "reading the file");
    }
    sqlite3_finalize(statement);
    return failure;
}

std::optional<OpenFailure> Execute(sqlite3* db, const char* sql, std::string_view during) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return FailureFrom(db, rc, during);
    return std::nullopt;
}

// Opens path and makes it ready for use, or says why it cannot be; on failure nothing is left open.
std::optional<OpenFailure> TryOpen(const std::string& path, OpenedStore& out) {
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    if (existed && !fs::is_regular_file(path, ec))
        return OpenFailure{"not a regular file", false};

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::optional<OpenFailure> failure;
    if (rc != SQLITE_OK) {
        failure = FailureFrom(db, rc, "opening the file");
        // A missing file that cannot be created is a directory problem, not a bad file.
        if (!existed)
            failure->fileIsBad = false;
    }
    if (!failure) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        failure = QuickCheck(db);
    }
    if (!failure && sqlite3_db_readonly(db, "main") == 1)
        failure = OpenFailure{"the file is read-only", false};
    // The table is made and checked before the journal mode changes, so a file that turns out unusable is
    // moved aside exactly as it was found.
    if (!failure) {
        failure = Execute(db,
                          "CREATE TABLE IF NOT EXISTS kv ("
                          "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                          "creating the table");
    }

    auto statements = std::make_unique<SqliteStatements>();
    struct Wanted {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Wanted wanted[] = {
        {&statements->put, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)"},
        {&statements->get, "SELECT type, value FROM kv WHERE key = ?1"},
        {&statements->remove, "DELETE FROM kv WHERE key = ?1"},
        {&statements->removeAll, "DELETE FROM kv"},
    };
    for (const Wanted& w : wanted) {
        if (failure)
            break;
        rc = sqlite3_prepare_v3(db, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.slot, nullptr);
        if (rc != SQLITE_OK)
            failure = FailureFrom(db, rc, "the table layout is unusable");
    }

    // WAL with synchronous=NORMAL commits without waiting on the disk yet never loses a committed change
    // when the process is killed; only a power cut can take back the last few.
    if (!failure)
        failure = Execute(db, "PRAGMA journal_mode=WAL", "setting up the journal");
    if (!failure)
        failure = Execute(db, "PRAGMA synchronous=NORMAL", "setting up the journal");

    if (failure) {
        statements.reset();
        sqlite3_close(db);
        return failure;
    }
    out.db = db;
    out.statements = std::move(statements);
    return std::nullopt;
}

// Moves the file and any journal beside it to '<path>.corrupt-N', N the first number not yet used, so a
// stale journal cannot be replayed into the fresh store. Returns the new name, or nothing with why.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
    static const char* const companions[] = {"", "-wal", "-shm", "-journal"};
    std::string target;
    std::error_code ec;
    for (int n = 1;; ++n) {
        if (n > 10000) {
            error = "too many earlier copies";
            return std::nullopt;
        }
        target = path + ".corrupt-" + std::to_string(n);
        bool taken = false;
        for (const char* suffix : companions)
            taken = taken || fs::exists(target + suffix, ec);
        if (!taken)
            break;
    }
    for (const char* suffix : companions) {
        std::string from = path + suffix;
        if (!fs::exists(from, ec))
            continue;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
    }
    return target;
}

std::unique_ptr<KeyValueStore> MemoryFallback(const std::string& path, const std::string& problem) {
    Log::Error("Key-value store '" + path + "' " + problem +
               "; keeping preferences in memory only this session");
    return std::make_unique<MemoryKeyValueStore>();
}

}  // namespace

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::Open(const std::string& path) {
    if (path.empty())
        return MemoryFallback(path, "has no path");
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);

    OpenedStore opened;
    std::optional<OpenFailure> failure = TryOpen(path, opened);
    if (failure && !failure->fileIsBad)
        return MemoryFallback(path, "could not be opened (" + failure->reason + ")");
    if (failure) {
        std::string moveError;
        std::optional<std::string> movedTo = MoveAside(path, moveError);
        if (!movedTo) {
            return MemoryFallback(path, "is unreadable (" + failure->reason +
                                            ") and could not be moved aside (" + moveError + ")");
        }
        std::optional<OpenFailure> retry = TryOpen(path, opened);
        if (retry) {
            return MemoryFallback(path, "is unreadable (" + failure->reason + "); moved aside to '" +
                                            *movedTo + "' but a fresh store could not be started (" +
                                            retry->reason + ")");
        }
        Log::Error("Key-value store '" + path + "' is unreadable (" + failure->reason +
                   "); moved aside to '" + *movedTo + "' and starting empty");
    }
    return std::unique_ptr<KeyValueStore>(
        new SqliteKeyValueStore(path, opened.db, std::move(opened.statements)));
}

SqliteKeyValueStore::SqliteKeyValueStore(std::string path, sqlite3* db,
                                         std::unique_ptr<SqliteStatements> statements)
    : path(std::move(path)), db(db), statements(std::move(statements)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    statements.reset();
    sqlite3_close(db);
}

void SqliteKeyValueStore::RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    StatementUse use(statement);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        Log::Error("Key-value store '" + path + "': could not " + std::string(what) + " '" +
                   std::string(key) + "' (" + sqlite3_errmsg(db) + ")");
    }
}

void SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    BindText(statements->put, 1, key);
    sqlite3_bind_int(statements->put, 2, StringType);
    BindText(statements->put, 3, value);
    RunWrite(statements->put, "save", key);
}

void SqliteKeyValueStore::SetInt(std::string_view key, int value) {
    BindText(statements->put, 1, key);
    sqlite3_bind_int(statements->put, 2, IntType);
    sqlite3_bind_int64(statements->put, 3, value);
    RunWrite(statements->put, "save", key);
}

void SqliteKeyValueStore::SetFloat(std::string_view key, float value) {
    BindText(statements->put, 1, key);
    sqlite3_bind_int(statements->put, 2, FloatType);
    sqlite3_bind_double(statements->put, 3, value);
    RunWrite(statements->put, "save", key);
}

bool SqliteKeyValueStore::FindValue(std::string_view key, int type) const {
    BindText(statements->get, 1, key);
    int rc = sqlite3_step(statements->get);
    if (rc == SQLITE_ROW)
        return type < 0 || sqlite3_column_int(statements->get, 0) == type;
    if (rc != SQLITE_DONE) {
        Log::Error("Key-value store '" + path + "': could not read '" + std::string(key) + "' (" +
                   sqlite3_errmsg(db) + ")");
    }
    return false;
}

std::string SqliteKeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    StatementUse use(statements->get);
    if (!FindValue(key, StringType))
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statements->get, 1));
    int bytes = sqlite3_column_bytes(statements->get, 1);
    return text ? std::string(text, bytes) : std::string();
}

int SqliteKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    StatementUse use(statements->get);
    if (!FindValue(key, IntType))
        return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(statements->get, 1);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

float SqliteKeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    StatementUse use(statements->get);
    if (!FindValue(key, FloatType))
        return defaultValue;
    // SQLite keeps a NaN as NULL.
    if (sqlite3_column_type(statements->get, 1) == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(statements->get, 1));
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const {
    StatementUse use(statements->get);
    return FindValue(key, -1);
}

void SqliteKeyValueStore::DeleteKey(std::string_view key) {
    BindText(statements->remove, 1, key);
    RunWrite(statements->remove, "delete", key);
}

void SqliteKeyValueStore::DeleteAll() {
    StatementUse use(statements->removeAll);
    if (sqlite3_step(statements->removeAll) != SQLITE_DONE) {
        Log::Error("Key-value store '" + path + "': could not delete all keys (" + sqlite3_errmsg(db) + ")");
    }
}

// ---- Profile paths ----

namespace {

bool IsSafeNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string SafeProfileFileName(const std::string& profile) {
    constexpr size_t maxPlainLength = 64;
    bool plain = !profile.empty() && profile.size() <= maxPlainLength;
    for (char c : profile)
        plain = plain && IsSafeNameChar(c);
    if (plain)
        return profile;

    // FNV-1a: stable across builds and runs, unlike std::hash, so a profile keeps its file.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : profile) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    std::string name;
    for (char c : profile.substr(0, 40))
        name.push_back(IsSafeNameChar(c) ? c : '_');
    if (name.empty())
        name = "profile";
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016" PRIx64, hash);
    return name + suffix;
}

}  // namespace

std::string ProfileStorePath(const std::string& directory, const std::string& profile) {
    return (fs::path(directory) / (SafeProfileFileName(profile) + ".sqlite")).string();
}

std::string DefaultProfileStorePath(const std::string& profile) {
    const std::string fallback = UserDataFolder() + "/velorath";
    const Settings& settings = Settings::Current();
    constexpr std::string_view key = "PROFILE_STORE_DIR";
    const std::string configured = settings.GetString(key, "");
    // Empty, as the shipped settings have it, means not set.
    if (!settings.Has(key) || (settings.HoldsString(key) && configured.empty()))
        return ProfileStorePath(fallback, profile);
    // A relative folder would follow whatever folder the game was started from, and the profile with it.
    if (!settings.HoldsString(key) || configured.front() != '/') {
        Log::Warning("Setting PROFILE_STORE_DIR must be an absolute folder; keeping profiles in '" +
                     fallback + "'");
        return ProfileStorePath(fallback, profile);
    }
    return ProfileStorePath(configured, profile);
}

// ---- PlayerPrefs ----

namespace {

KeyValueStore* currentPrefsStore = nullptr;

}  // namespace

void PlayerPrefs::SetStore(KeyValueStore* store) {
    currentPrefsStore = store;
}

KeyValueStore& PlayerPrefs::Store() {
    if (currentPrefsStore)
        return *currentPrefsStore;
    static MemoryKeyValueStore fallback;
    return fallback;
}

}  // namespace engine
