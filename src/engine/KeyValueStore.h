#pragma once
// Small typed key-value storage for player preferences and saved progress: each key holds one string,
// int or float, and reading it as another type gives the caller's default. The SQLite store keeps one
// file per player profile and writes every change at once; none of the stores are thread-safe.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqliteStatements;

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    // Setting a key replaces whatever it held before, whatever the type.
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
};

// Keeps everything in memory for the life of the object; for tests, and as the fallback when no file
// can be used.
class MemoryKeyValueStore : public KeyValueStore {
  public:
    void SetString(std::string_view key, std::string_view value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetInt(std::string_view key, int value) override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetFloat(std::string_view key, float value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

  private:
    std::map<std::string, std::variant<std::string, int, float>, std::less<>> values;
};

// One SQLite file per profile. Each set or delete is its own committed transaction, so a killed process
// keeps everything set before it died. A failed write logs an error and leaves the old value in place.
class SqliteKeyValueStore : public KeyValueStore {
  public:
    // Never fails: a file that cannot be used as a store is moved aside to '<path>.corrupt-N' and a
    // fresh one started; if no file can be used at all, the game gets a memory store and an error line.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    void SetString(std::string_view key, std::string_view value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetInt(std::string_view key, int value) override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetFloat(std::string_view key, float value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    const std::string& Path() const { return path; }

  private:
    SqliteKeyValueStore(std::string path, sqlite3* db, std::unique_ptr<SqliteStatements> statements);

    // Runs a prepared write with the key (and value, when the caller bound one) and logs a failure.
    void RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key);
    // Steps the lookup for key; true with the row ready when the key exists with the wanted type.
    bool FindValue(std::string_view key, int type) const;

    std::string path;
    sqlite3* db;
    std::unique_ptr<SqliteStatements> statements;
};

// Where a profile's store lives: PROFILE_STORE_DIR from the settings when it is set, else
// $XDG_DATA_HOME/velorath, else $HOME/.local/share/velorath. The profile name is made safe for a file
// name: anything but letters, digits, '_' and '-' is replaced and a hash of the original name appended,
// so a profile can never name a file outside that directory and distinct names stay distinct.
std::string DefaultProfileStorePath(const std::string& profile);
std::string ProfileStorePath(const std::string& directory, const std::string& profile);

// The process-wide preferences that game code reads and writes. It forwards to the store given to
// SetStore, which it does not own; until one is given it uses a memory store of its own.
class PlayerPrefs {
  public:
    // nullptr goes back to the built-in memory store.
    static void SetStore(KeyValueStore* store);
    static KeyValueStore& Store();

    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
};

}  // namespace engine
