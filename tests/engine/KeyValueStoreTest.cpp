/*
 * Tests the stores behind player preferences, from their common behaviour down to files on disk.
 * The contract tests run against both the memory store and the SQLite one, each time on a fresh
 * store. The SQLite tests then prepare damaged, shortened, extended or unopenable files and check
 * whether Open uses the file, moves it aside and starts empty, or leaves it and falls back to
 * memory, with the log captured to count errors. The last tests cover how a profile name becomes a
 * path and how PlayerPrefs forwards to the chosen store; they change settings and a store pointer
 * that outlive a test, so they reset them at the end.
 */
#include "engine/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using engine::SqliteKeyValueStore;

// A fresh directory per test, so tests running side by side never share files.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::path(testing::TempDir()) / "velorath-kv-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        // With an error_code, a failed removal is reported there instead of being thrown out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

// Changes an environment variable for the length of a scope and then puts back what it found. A
// null value removes the variable, which is not the same as setting it to an empty text. Objects
// for the same variable must be nested, as locals are, for the restoring to come out right.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name;
    // Without a value the variable was not set before, and the destructor removes it again.
    std::optional<std::string> previous;
};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes can be read back on the next line.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// ---- Behaviour every store shares ----

struct StoreKind {
    const char* name;
    // Receives the fixture's directory, so that a store with a file gets one of its own; the
    // memory store ignores it.
    std::function<std::unique_ptr<KeyValueStore>(const ScratchDir&)> open;
};

class KeyValueStoreContract : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { store = GetParam().open(dir); }
    // Declared before the store so that it is destroyed after it: the database is closed before
    // its folder is removed.
    ScratchDir dir;
    std::unique_ptr<KeyValueStore> store;
};

TEST_P(KeyValueStoreContract, RoundTripsEachType) {
    store->SetString("name", "Aria");
    store->SetString("empty", "");
    // The length of 7 counts the zero byte: a, 0, b and four more bytes. Without it the string
    // would end after the a.
    store->SetString("binary", std::string("a\0b\xF0\x9F\x92\x8C", 7));
    store->SetInt("chapter", 7);
    store->SetInt("lowest", std::numeric_limits<int>::min());
    store->SetInt("highest", std::numeric_limits<int>::max());
    store->SetFloat("volume", 0.1f);
    store->SetFloat("far", std::numeric_limits<float>::infinity());
    // SQLite turns a bound NaN into NULL, so this value needs more care from a store than other
    // floats do.
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ(store->GetString("name"), "Aria");
    // The differing default tells a stored empty string from a missing key.
    EXPECT_EQ(store->GetString("empty", "unset"), "");
    EXPECT_EQ(store->GetString("binary"), std::string("a\0b\xF0\x9F\x92\x8C", 7));
    EXPECT_EQ(store->GetInt("chapter"), 7);
    EXPECT_EQ(store->GetInt("lowest"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("highest"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetFloat("far"), std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, so it needs isnan. If the value had been lost, the default of
    // 1.0 would show it.
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));

    store->SetInt("chapter", 8);
    EXPECT_EQ(store->GetInt("chapter"), 8);
}

TEST_P(KeyValueStoreContract, MissingKeyOrWrongTypeGivesTheDefault) {
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_EQ(store->GetString("absent"), "");
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store->GetInt("absent", 5), 5);

    // Values are not converted between types: a stored int 3 is read neither as the text "3" nor
    // as the float 3.0.
    store->SetInt("affection", 3);
    EXPECT_TRUE(store->HasKey("affection"));
    EXPECT_EQ(store->GetString("affection", "none"), "none");
    EXPECT_EQ(store->GetFloat("affection", -1.0f), -1.0f);

    // 2.0 would fit an int exactly, and still the default is expected.
    store->SetFloat("ratio", 2.0f);
    EXPECT_EQ(store->GetInt("ratio", -1), -1);

    // A new set replaces the type too.
    store->SetString("affection", "high");
    EXPECT_EQ(store->GetInt("affection", -1), -1);
    EXPECT_EQ(store->GetString("affection"), "high");
}

TEST_P(KeyValueStoreContract, DeletesOneKeyOrAll) {
    store->SetString("a", "1");
    store->SetInt("b", 2);
    store->SetFloat("c", 3.0f);

    store->DeleteKey("b");
    // Deleting a key that was never set must do nothing, and above all must not disturb the
    // others.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("b", -1), -1);
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_TRUE(store->HasKey("c"));

    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("c"));

    // A key that was deleted, in a store that was emptied, can be set again.
    store->SetInt("b", 4);
    EXPECT_EQ(store->GetInt("b"), 4);
}

TEST_P(KeyValueStoreContract, StoresAwkwardKeysVerbatim) {
    // Each key would trip a store that pastes keys into SQL, matches them by pattern, ignores case
    // or stops at a zero byte. The last two are the same up to the zero byte, and "key" and "Key"
    // differ only in case.
    const std::vector<std::string> keys = {
        "'; DROP TABLE kv; --",
        "\"quoted\"",
        "it's",
        "?1",
        "%_*",
        "",
        " ",
        "key",
        "Key",
        "\xE5\xA5\xBD\xE6\x84\x9F\xE5\xBA\xA6",
        std::string("nul\0inside", 10),
        std::string("nul", 3),
    };
    for (size_t i = 0; i < keys.size(); ++i)
        store->SetInt(keys[i], static_cast<int>(i));
    // Reading starts only after all the keys are written, so two keys that share a row are found
    // out: if case were ignored, "key" at index 7 would read 8.
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i)) << i;

    store->DeleteKey("'; DROP TABLE kv; --");
    EXPECT_FALSE(store->HasKey("'; DROP TABLE kv; --"));
    // 8 is the index of "Key" in the list, so the value shows that the deletion left the other
    // rows alone.
    EXPECT_EQ(store->GetInt("Key", -1), 8);
}

INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreContract,
                         testing::Values(StoreKind{"Memory",
                                                   [](const ScratchDir&) {
                                                       return std::make_unique<engine::MemoryKeyValueStore>();
                                                   }},
                                         StoreKind{"Sqlite",
                                                   [](const ScratchDir& dir) {
                                                       return SqliteKeyValueStore::Open(
                                                           dir.File("profile.sqlite"));
                                                   }}),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             // The names become part of the test names, where gtest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// ---- The SQLite file ----

TEST(SqliteKeyValueStoreTest, KeepsValuesAcrossReopenAndCreatesDirectories) {
    ScratchDir dir;
    std::string path = dir.File("saves/nested/alice.sqlite");
    LogCapture log;
    {
        auto store = SqliteKeyValueStore::Open(path);
        // Open may return a memory store instead, which would take every value here and keep none
        // after closing. The cast rules that out before the test goes on.
        ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
        store->SetString("route", "lighthouse");
        store->SetInt("day", 12);
        store->SetFloat("trust", 0.5f);
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
    }
    // The first store was closed at the end of its scope, so these values can only come from the
    // file.
    auto reopened = SqliteKeyValueStore::Open(path);
    EXPECT_EQ(reopened->GetString("route"), "lighthouse");
    EXPECT_EQ(reopened->GetInt("day"), 12);
    EXPECT_EQ(reopened->GetFloat("trust"), 0.5f);
    // The type is kept in the file along with the value, so after reopening an int still does not
    // read as a string.
    EXPECT_EQ(reopened->GetString("day", "not a string"), "not a string");
    EXPECT_FALSE(reopened->HasKey("gone"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(SqliteKeyValueStoreTest, ANewStoreAndTheFoldersItMakesAreTheOwnersAlone) {
    ScratchDir dir;
    // mkdtemp makes the folder for its owner only. Opening it to others first lets the last check
    // tell a mode left alone from one that was tightened.
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const std::string path = dir.File("profiles/ada.sqlite");
    auto store = SqliteKeyValueStore::Open(path);
    ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
    store->SetString("TOKEN", "secret");
    constexpr fs::perms othersAndGroup = fs::perms::group_all | fs::perms::others_all;
    // The store stays open during the check because SQLite normally deletes the -wal file when the
    // last connection closes.
    for (const std::string& file : {path, path + "-wal", dir.File("profiles")})
        EXPECT_EQ(fs::status(file).permissions() & othersAndGroup, fs::perms::none) << file;
    // A folder that was there before keeps its own mode.
    EXPECT_NE(fs::status(dir.path).permissions() & othersAndGroup, fs::perms::none);
}

TEST(SqliteKeyValueStoreTest, EveryChangeIsCommittedAtOnce) {
    // A second connection sees each change while the first is still open, so nothing waits in a
    // transaction that a killed process would lose.
    ScratchDir dir;
    std::string path = dir.File("p.sqlite");
    auto writer = SqliteKeyValueStore::Open(path);
    auto reader = SqliteKeyValueStore::Open(path);

    writer->SetInt("scene", 4);
    EXPECT_EQ(reader->GetInt("scene"), 4);
    // The same key changes from int to string here, so the reader must pick up the new type as
    // well as the new value.
    writer->SetString("scene", "finale");
    EXPECT_EQ(reader->GetString("scene"), "finale");
    writer->DeleteKey("scene");
    EXPECT_FALSE(reader->HasKey("scene"));
    writer->SetInt("x", 1);
    writer->DeleteAll();
    EXPECT_FALSE(reader->HasKey("x"));
}

struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
    // Text that must appear in the logged line, so that each case is known to fail for its own
    // cause.
    const char* reason;
};

TEST(SqliteKeyValueStoreTest, MovesAnUnusableFileAsideAndStartsEmpty) {
    const std::vector<DamageCase> cases = {
        {"garbage bytes",
         [](const std::string& path) { WriteBytes(path, std::string(4096, '\x5A') + "not a database"); },
         "file is not a database"},
        {"foreign table layout",
         [](const std::string& path) {
             // This makes a valid SQLite database whose kv table lacks the key, type and value
             // columns. It opens without an error, so only a look at the layout can refuse it.
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE kv (id INTEGER PRIMARY KEY, blob BLOB)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         "the table layout is unusable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.File("bob.sqlite");
        c.damage(path);
        // Taken before Open touches the file, to prove afterwards that the copy moved aside is the
        // same byte for byte.
        std::string original = ReadBytes(path);

        LogCapture log;
        auto store = SqliteKeyValueStore::Open(path);

        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.Lines().back().text;
        // The start, the reason and the end are checked one by one, which leaves room for further
        // wording from SQLite between them.
        EXPECT_TRUE(line.starts_with("Key-value store '" + path + "' is unreadable (")) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("); moved aside to '" + path + ".corrupt-1' and starting empty")) << line;

        EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
        ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
        EXPECT_FALSE(store->HasKey("kv"));
        store->SetInt("fresh", 1);
        // Closing first makes the reopened store read from disk, which shows that the replacement
        // is a lasting file and not a memory store.
        store.reset();
        EXPECT_EQ(SqliteKeyValueStore::Open(path)->GetInt("fresh"), 1);
    }
}

TEST(SqliteKeyValueStoreTest, RowsOfTheWrongTypeReadAsTheDefaultAndANewerLayoutStaysInPlace) {
    ScratchDir dir;
    const std::string path = dir.File("dana.sqlite");
    {
        auto store = SqliteKeyValueStore::Open(path);
        store->SetString("name", "Dana");
    }
    // What another version of the game, or a hand edit, could leave behind: values that do not match
    // their type, types no version knows, an extra column and table, and a later schema number.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Going by the key names, type 0 is a string, 1 an int and 2 a float, while 9 and -1 match
    // none of them. The statements run as one batch, so a failure in any of them stops the test
    // here.
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE kv ADD COLUMN updated INTEGER; CREATE TABLE later (x); "
                           "PRAGMA user_version = 99; "
                           "INSERT INTO kv (key, type, value) VALUES ('int_text', 1, 'abc'), "
                           "('int_huge', 1, 99999999999), ('int_null', 1, NULL), ('str_null', 0, NULL), "
                           "('str_blob', 0, X'00FF41'), ('float_text', 2, 'x'), ('unknown', 9, 3), "
                           "('negative_type', -1, 'v')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    LogCapture log;
    auto store = SqliteKeyValueStore::Open(path);
    ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
    EXPECT_FALSE(fs::exists(path + ".corrupt-1")) << "a readable file is never moved aside";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store->GetString("name"), "Dana");
    EXPECT_EQ(store->GetInt("int_text", 7), 7);
    // 99999999999 is above the int maximum of 2147483647. The default is expected, not a number
    // cut to its low 32 bits, which would be 1215752191.
    EXPECT_EQ(store->GetInt("int_huge", 7), 7);
    EXPECT_EQ(store->GetInt("int_null", 7), 7);
    // A NULL in a string row reads as an empty string, unlike the int row above, where it gives
    // the default.
    EXPECT_EQ(store->GetString("str_null", "d"), "");
    // The blob comes back whole, zero byte included, hence the length of 3. The literal is split
    // because an A straight after \xff would be read as part of the hex escape.
    EXPECT_EQ(store->GetString("str_blob", "d"), std::string("\0\xff"
                                                             "A",
                                                             3));
    EXPECT_EQ(store->GetFloat("float_text", 7), 7);
    EXPECT_EQ(store->GetInt("unknown", 7), 7);
    EXPECT_EQ(store->GetString("unknown", "d"), "d");
    EXPECT_EQ(store->GetString("negative_type", "d"), "d");
    // HasKey reports that the row exists, even though its type is unknown and no getter can read
    // its value.
    EXPECT_TRUE(store->HasKey("negative_type"));
    // Setting a key replaces a bad row with a good one, and works despite the extra column.
    store->SetInt("int_text", 5);
    EXPECT_EQ(store->GetInt("int_text"), 5);
}

TEST(SqliteKeyValueStoreTest, AStoreCutShortIsMovedAsideWhole) {
    ScratchDir dir;
    const std::string path = dir.File("erin.sqlite");
    {
        auto store = SqliteKeyValueStore::Open(path);
        // 300 values of 200 bytes come to 60000 bytes, well past the three pages of 4096 that the
        // size check below asks for.
        for (int i = 0; i < 300; ++i)
            store->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    // Closing the last connection folds the -wal file into the database, so these bytes hold the
    // whole store.
    const std::string whole = ReadBytes(path);
    ASSERT_GT(whole.size(), 3 * 4096u);
    // The cuts leave half the file, one page of 4096 bytes with 100 bytes of the next, and nothing
    // but the 100 bytes of SQLite's file header.
    for (std::size_t cut : {whole.size() / 2, std::size_t{4096 + 100}, std::size_t{100}}) {
        SCOPED_TRACE(cut);
        // Emptying the folder removes the copy and any side files of the last round, so each cut
        // is tried alone and its copy is again number 1.
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        WriteBytes(path, whole.substr(0, cut));
        LogCapture log;
        auto store = SqliteKeyValueStore::Open(path);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(ReadBytes(path + ".corrupt-1"), whole.substr(0, cut));
        store->SetInt("fresh", 1);
        EXPECT_EQ(store->GetInt("fresh"), 1);
    }
}

TEST(SqliteKeyValueStoreTest, EarlierCopiesMovedAsideAreNeverOverwritten) {
    ScratchDir dir;
    std::string path = dir.File("carol.sqlite");
    // Number 1 is taken beforehand, so the damaged file must go to number 2 and the older copy
    // must keep its content.
    WriteBytes(path + ".corrupt-1", "first");
    WriteBytes(path, std::string(2048, '\x01'));

    LogCapture log;
    auto store = SqliteKeyValueStore::Open(path);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "moved aside to '" + path + ".corrupt-2'"));
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "first");
    EXPECT_EQ(ReadBytes(path + ".corrupt-2"), std::string(2048, '\x01'));
}

TEST(SqliteKeyValueStoreTest, FallsBackToMemoryWhenNoFileCanBeUsed) {
    // A directory where the file should be cannot be opened, and is not moved or deleted either.
    ScratchDir dir;
    std::string path = dir.File("taken.sqlite");
    fs::create_directory(path);

    LogCapture log;
    auto store = SqliteKeyValueStore::Open(path);
    // Callers get a usable store even when the path is hopeless, so they need no null check for
    // this case.
    ASSERT_NE(store, nullptr);
    EXPECT_NE(dynamic_cast<engine::MemoryKeyValueStore*>(store.get()), nullptr);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Key-value store '" + path + "' could not be opened"));
    EXPECT_TRUE(fs::is_directory(path));
    // Moving aside is for files whose content proves unusable. A path that cannot be opened stays
    // as it was.
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));

    store->SetInt("still", 1);
    EXPECT_EQ(store->GetInt("still"), 1);
}

TEST(SqliteKeyValueStoreTest, AFileThatCannotBeOpenedIsLeftWhereItIs) {
    ScratchDir dir;
    // SQLite cannot open a path longer than 512 bytes even for root; a file without read permission is
    // the everyday case, for a player who is not root.
    fs::path deep = dir.path;
    // Each round adds 61 bytes, a separator and 60 letters. The length is spread over several
    // folders because file systems commonly limit a single name to 255 bytes.
    while (deep.string().size() < 600)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    std::vector<std::string> paths = {(deep / "long.sqlite").string()};
    // Root may read a file whatever its mode, so as root the locked file would simply open and the
    // case would prove nothing.
    if (geteuid() != 0)
        paths.push_back(dir.File("locked.sqlite"));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        {
            // The store is made under a short name, since SQLite could not create it at the long
            // path, and is closed by the end of the block before the copy is taken.
            auto fresh = SqliteKeyValueStore::Open(dir.File("made.sqlite"));
            fresh->SetInt("progress", 7);
        }
        fs::copy_file(dir.File("made.sqlite"), path, fs::copy_options::overwrite_existing);
        fs::remove(dir.File("made.sqlite"));
        if (path.ends_with("locked.sqlite"))
            fs::permissions(path, fs::perms::none);
        const std::string original = ReadBytes(path);

        LogCapture log;
        auto store = SqliteKeyValueStore::Open(path);
        EXPECT_NE(dynamic_cast<engine::MemoryKeyValueStore*>(store.get()), nullptr);
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Lines().back().text,
                  "Key-value store '" + path +
                      "' could not be opened (opening the file: unable to open "
                      "database file); keeping preferences in memory only this session");
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes(path), original);
    }
}

TEST(SqliteKeyValueStoreTest, AFailedIntegrityCheckIsOneLogLine) {
    ScratchDir dir;
    const std::string path = dir.File("dave.sqlite");
    {
        auto store = SqliteKeyValueStore::Open(path);
        // 2000 rows spread the table over enough pages for the spoiled one to lie well inside the
        // file.
        for (int i = 0; i < 2000; ++i)
            store->SetString("key" + std::to_string(i), std::string(50, 'v'));
    }
    // Spoil a page in the middle of the table: the file still opens, but its check lists every bad cell.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Folding the log into the database and leaving write-ahead mode puts all the content in
        // the one file that is edited below, with no -wal file to stand in for the spoiled page.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 4u * 4096 + 400);
    // With pages of 4096 bytes, the fifth begins at 16384. The 300 bytes from 16484 up to 16784
    // are overwritten, which spares the first page and its file header.
    std::fill(bytes.begin() + 4 * 4096 + 100, bytes.begin() + 4 * 4096 + 400, '\xff');
    WriteBytes(path, bytes);

    LogCapture log;
    auto store = SqliteKeyValueStore::Open(path);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.Lines().back().text;
    // The check can report many problems, each on its own line, and none of those line breaks may
    // reach the log.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line.find("is unreadable (integrity check failed: On tree page "), std::string::npos) << line;
    // The words before the bracket show that the remaining problems are summed up and not listed.
    EXPECT_NE(line.find(" more); moved aside to '" + path + ".corrupt-1' and starting empty"),
              std::string::npos)
        << line;
}

// ---- Profile paths ----

TEST(ProfileStorePathTest, FollowsTheDataDirectoryConventions) {
    // Starts from plain settings, so that a folder set elsewhere cannot decide the paths below.
    engine::Settings::SetCurrent(engine::Settings());
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(engine::DefaultProfileStorePath("alice"), "/srv/data/velorath/alice.sqlite");
    }
    // Stays in force to the end of the test, because the fallback cases further down need this
    // home folder too.
    ScopedEnv home("HOME", "/home/player");
    // Unset, empty and relative values all lead to the folder under HOME. The cast is needed
    // because the list must have one element type, and a bare nullptr has another than the
    // strings.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", unusable);
        EXPECT_EQ(engine::DefaultProfileStorePath("alice"),
                  "/home/player/.local/share/velorath/alice.sqlite");
    }

    engine::Settings settings;
    // An absolute folder from the settings is used as it stands, without the velorath folder that
    // the other two routes add.
    settings.Set("PROFILE_STORE_DIR", "/opt/velorath/profiles");
    engine::Settings::SetCurrent(settings);
    EXPECT_EQ(engine::DefaultProfileStorePath("alice"), "/opt/velorath/profiles/alice.sqlite");

    // A folder that would move with the working directory, or a value that is no folder, is refused.
    const std::string fallback = "/home/player/.local/share/velorath/alice.sqlite";
    // Two relative paths and two values that are not strings. Each must give the fallback path and
    // a warning.
    const std::vector<std::function<void(engine::Settings&)>> refused = {
        [](engine::Settings& s) { s.Set("PROFILE_STORE_DIR", "profiles"); },
        [](engine::Settings& s) { s.Set("PROFILE_STORE_DIR", "./profiles"); },
        [](engine::Settings& s) { s.Set("PROFILE_STORE_DIR", 5); },
        [](engine::Settings& s) { s.Set("PROFILE_STORE_DIR", true); },
    };
    for (const auto& set : refused) {
        // A new object for each case keeps the value of the last one from carrying over.
        engine::Settings bad;
        set(bad);
        engine::Settings::SetCurrent(bad);
        LogCapture log;
        EXPECT_EQ(engine::DefaultProfileStorePath("alice"), fallback);
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Setting PROFILE_STORE_DIR must be an absolute folder; keeping profiles in "
                                 "'/home/player/.local/share/velorath'"));
    }
    // Empty, as shipped, is simply not set.
    engine::Settings empty;
    // An empty value gives the same path as a refused one but no warning, which is why the log is
    // captured anew.
    empty.Set("PROFILE_STORE_DIR", "");
    engine::Settings::SetCurrent(empty);
    LogCapture quiet;
    EXPECT_EQ(engine::DefaultProfileStorePath("alice"), fallback);
    EXPECT_EQ(quiet.Count(LogLevel::Warning), 0);
    // Puts plain settings back for whichever test runs next.
    engine::Settings::SetCurrent(engine::Settings());
}

TEST(ProfileStorePathTest, ProfileNamesCannotLeaveTheDirectory) {
    const std::string dir = "/data/velorath";
    // A name of letters, digits, underscores and hyphens is used unchanged as the file name.
    EXPECT_EQ(engine::ProfileStorePath(dir, "Player_1-b"), "/data/velorath/Player_1-b.sqlite");

    // Some of these try to leave the folder and others to collide. If bad characters just became
    // underscores, "a/b" and "a\b" would both turn into a_b, and a plain cut at 100 characters
    // would merge the two long names.
    const std::vector<std::string> awkward = {
        "../../etc/passwd",
        "..",
        "a/b",
        "a_b/",
        "a\\b",
        "",
        ".hidden",
        "name with spaces",
        std::string(100, 'x'),
        std::string(101, 'x'),
        std::string("nul\0x", 5),
        "\xC3\xA9lise",
    };
    std::vector<std::string> names;
    for (const auto& profile : awkward) {
        fs::path path = engine::ProfileStorePath(dir, profile);
        // The parent must be the given folder itself, so a name can lead neither upwards nor into
        // a subfolder.
        EXPECT_EQ(path.parent_path(), fs::path(dir)) << profile;
        std::string stem = path.stem().string();
        // Even the empty profile name has to give a file name of its own.
        EXPECT_FALSE(stem.empty()) << profile;
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                  std::string::npos)
            << profile;
        EXPECT_EQ(path.extension(), ".sqlite");
        // The same name always maps to the same file.
        EXPECT_EQ(engine::ProfileStorePath(dir, profile), path.string());
        names.push_back(stem);
    }
    // Sorting brings equal stems together, and adjacent_find only compares neighbours.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two profiles share a file";
}

// ---- PlayerPrefs ----

TEST(PlayerPrefsTest, ForwardsToTheCurrentStore) {
    // A null store selects the built-in one, so PlayerPrefs works before a profile has been
    // chosen.
    engine::PlayerPrefs::SetStore(nullptr);
    engine::PlayerPrefs::SetInt("volume", 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("volume"), 3);

    engine::MemoryKeyValueStore profile;
    // PlayerPrefs is given a pointer to a local object, so the store must be switched back before
    // this test returns.
    engine::PlayerPrefs::SetStore(&profile);
    // The value set earlier sits in the built-in store and must not show through the new one.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("volume"));
    engine::PlayerPrefs::SetString("name", "Aria");
    engine::PlayerPrefs::SetFloat("speed", 1.5f);
    // Reading from the profile directly proves that the write arrived there and was not just
    // echoed by PlayerPrefs.
    EXPECT_EQ(profile.GetString("name"), "Aria");
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("speed"), 1.5f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("name", -1), -1);
    engine::PlayerPrefs::DeleteKey("name");
    EXPECT_FALSE(profile.HasKey("name"));
    // Empties only the store in use; the built-in one still holds its volume, as the check after
    // the switch shows.
    engine::PlayerPrefs::DeleteAll();
    EXPECT_FALSE(profile.HasKey("speed"));

    // Going back finds the built-in store as it was left.
    engine::PlayerPrefs::SetStore(nullptr);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("volume"), 3);
    // The built-in store outlives this test, so what was put there is cleared.
    engine::PlayerPrefs::DeleteAll();
}

}  // namespace
