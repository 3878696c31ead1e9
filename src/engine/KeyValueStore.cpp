/*
 * Keeps typed string, int and float values under text keys, either in a map of variants or in one
 * SQLite table, and picks the database file for a player profile. SqliteKeyValueStore::Open builds
 * the table and prepares the statements that later calls bind, step and read, or falls back to the
 * memory store when no database opens. Both stores record the type with the value, so a read of
 * another type yields the caller's default. PlayerPrefs forwards to a store it merely points at,
 * or to a static memory store while none is set.
 */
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
#include "engine/storage/SqliteFile.h"

namespace engine {

namespace fs = std::filesystem;

// ---- MemoryKeyValueStore ----

namespace {

// Default is a separate type so that a string_view default is turned into a std::string only on a
// miss. T(...) is spelled out because that conversion is explicit.
template <typename T, typename Map, typename Default>
T GetAs(const Map& values, std::string_view key, Default defaultValue) {
    auto it = values.find(key);
    if (it == values.end())
        return T(defaultValue);
    // get_if gives null for another alternative, so an int 3 read as a float returns the default,
    // not 3.0.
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
    // Finding first lets the map's transparent comparison take the string_view without building a
    // std::string; a missing key is a no-op.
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

}  // namespace

// Owns the prepared statements of one connection and must be destroyed before that connection
// closes. Finalizing a null pointer does nothing, so a set that was only partly prepared can be
// destroyed too.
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

std::unique_ptr<KeyValueStore> MemoryFallback(const std::string& path, const std::string& problem) {
    Log::Error("Key-value store '" + path + "' " + problem +
               "; keeping preferences in memory only this session");
    return std::make_unique<MemoryKeyValueStore>();
}

}  // namespace

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::Open(const std::string& path) {
    std::unique_ptr<SqliteStatements> statements;
    auto setup = [&statements](sqlite3* db) -> std::optional<SqliteOpenFailure> {
        // The value column has no declared type, so SQLite stores what was bound without
        // converting it. An existing table is left as it is, whatever its columns.
        if (auto failure = ExecuteSql(db,
                                      "CREATE TABLE IF NOT EXISTS kv ("
                                      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                                      "creating the table"))
            return failure;
        statements = std::make_unique<SqliteStatements>();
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
        // Preparing also checks the layout: a kv table lacking one of the named columns fails
        // here, at opening, instead of at the first read or write.
        for (const Wanted& w : wanted) {
            int rc = sqlite3_prepare_v3(db, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.slot, nullptr);
            if (rc != SQLITE_OK)
                return SqliteFailure(db, rc, "the table layout is unusable");
        }
        return std::nullopt;
    };
    // The last callback drops the statements setup made, since sqlite3_close refuses a connection
    // that still has unfinalized ones.
    SqliteOpenResult opened =
        OpenSqliteFile(path, "Key-value store", setup, [&statements] { statements.reset(); });
    if (!opened.db)
        return MemoryFallback(path, opened.problem);
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<KeyValueStore>(new SqliteKeyValueStore(path, opened.db, std::move(statements)));
}

SqliteKeyValueStore::SqliteKeyValueStore(std::string path, sqlite3* db,
                                         std::unique_ptr<SqliteStatements> statements)
    : path(std::move(path)), db(db), statements(std::move(statements)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    // Members are destroyed only after this body, which would be too late: sqlite3_close returns
    // SQLITE_BUSY while statements remain.
    statements.reset();
    sqlite3_close(db);
}

// The caller binds the parameters first. SQLite rejects binds on a statement that was stepped and
// not reset, so each use must leave it reset for the next.
void SqliteKeyValueStore::RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    SqliteStatementUse use(statement);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        Log::Error("Key-value store '" + path + "': could not " + std::string(what) + " '" +
                   std::string(key) + "' (" + sqlite3_errmsg(db) + ")");
    }
}

void SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    SqliteBindText(statements->put, 1, key);
    sqlite3_bind_int(statements->put, 2, StringType);
    SqliteBindText(statements->put, 3, value);
    RunWrite(statements->put, "save", key);
}

void SqliteKeyValueStore::SetInt(std::string_view key, int value) {
    SqliteBindText(statements->put, 1, key);
    sqlite3_bind_int(statements->put, 2, IntType);
    sqlite3_bind_int64(statements->put, 3, value);
    RunWrite(statements->put, "save", key);
}

void SqliteKeyValueStore::SetFloat(std::string_view key, float value) {
    SqliteBindText(statements->put, 1, key);
    sqlite3_bind_int(statements->put, 2, FloatType);
    // Widening a float to double is exact, so GetFloat's cast back returns the same value.
    sqlite3_bind_double(statements->put, 3, value);
    RunWrite(statements->put, "save", key);
}

// A negative type accepts any, as HasKey needs. The caller holds the SqliteStatementUse, because
// the row has to stay current while it reads the columns. A read error is logged and then looks
// like an absent key.
bool SqliteKeyValueStore::FindValue(std::string_view key, int type) const {
    SqliteBindText(statements->get, 1, key);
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
    SqliteStatementUse use(statements->get);
    if (!FindValue(key, StringType))
        return std::string(defaultValue);
    // Text is fetched before its byte count, because fetching it may convert the value. The
    // pointer lasts only until the statement moves on, so the string is copied while `use` is
    // alive.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statements->get, 1));
    int bytes = sqlite3_column_bytes(statements->get, 1);
    return text ? std::string(text, bytes) : std::string();
}

int SqliteKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    SqliteStatementUse use(statements->get);
    // A row whose value is not a whole number (edited by hand, or left by another version) reads as absent.
    if (!FindValue(key, IntType) || sqlite3_column_type(statements->get, 1) != SQLITE_INTEGER)
        return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(statements->get, 1);
    // Reading 64 bits first makes an oversized value detectable: 3000000000 gives the default,
    // where sqlite3_column_int would return -1294967296.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

float SqliteKeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    SqliteStatementUse use(statements->get);
    if (!FindValue(key, FloatType))
        return defaultValue;
    // SQLite keeps a NaN as NULL.
    const int stored = sqlite3_column_type(statements->get, 1);
    if (stored == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER)
        return defaultValue;
    return static_cast<float>(sqlite3_column_double(statements->get, 1));
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const {
    SqliteStatementUse use(statements->get);
    return FindValue(key, -1);
}

void SqliteKeyValueStore::DeleteKey(std::string_view key) {
    SqliteBindText(statements->remove, 1, key);
    RunWrite(statements->remove, "delete", key);
}

void SqliteKeyValueStore::DeleteAll() {
    SqliteStatementUse use(statements->removeAll);
    if (sqlite3_step(statements->removeAll) != SQLITE_DONE) {
        Log::Error("Key-value store '" + path + "': could not delete all keys (" + sqlite3_errmsg(db) + ")");
    }
}

// ---- Profile paths ----

namespace {

// Plain ASCII ranges keep the result independent of the locale; each byte of a multi-byte UTF-8
// character fails the test.
bool IsSafeNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A short plain name is kept, so "alice" stays "alice". Others get at most 40 cleaned bytes plus a
// hash of the full name: "a/b" and "a b" both clean to "a_b" and differ in the suffix.
std::string SafeProfileFileName(const std::string& profile) {
    constexpr size_t maxPlainLength = 64;
    bool plain = !profile.empty() && profile.size() <= maxPlainLength;
    for (char c : profile)
        plain = plain && IsSafeNameChar(c);
    if (plain)
        return profile;

    // FNV-1a: stable across builds and runs, unlike std::hash, so a profile keeps its file.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The unsigned char stops bytes above 127 from being sign-extended into the hash; the
    // multiplication wraps modulo 2^64.
    for (unsigned char c : profile) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    std::string name;
    for (char c : profile.substr(0, 40))
        name.push_back(IsSafeNameChar(c) ? c : '_');
    // Only an empty profile gets here, giving "profile-cbf29ce484222325", the hash's untouched
    // start value.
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
    // A JSON number such as 5 reads as "5" here, so HoldsString decides whether a folder was
    // really given. The checks below reach front() only with non-empty text.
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

// Not owned: whoever sets a store must replace or clear it before destroying it.
KeyValueStore* currentPrefsStore = nullptr;

}  // namespace

void PlayerPrefs::SetStore(KeyValueStore* store) {
    currentPrefsStore = store;
}

KeyValueStore& PlayerPrefs::Store() {
    if (currentPrefsStore)
        return *currentPrefsStore;
    // Created on first use and kept until exit. Values written here are not copied into a store
    // set later, but reappear after SetStore(nullptr).
    static MemoryKeyValueStore fallback;
    return fallback;
}

}  // namespace engine
