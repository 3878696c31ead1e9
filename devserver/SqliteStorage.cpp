/*
 * Keeps accounts, chapters, story keys and actions in one SQLite file in WAL mode. Open prepares
 * the file and keeps the single writing connection; Begin then hands out transactions whose
 * methods run cached statements through a short-lived Query. A read transaction borrows a
 * connection of its own from a pool. Write transactions take turns on the writer under writerLock,
 * each inside a savepoint, and share one outer SQL transaction, the batch. Commit returns only
 * when the whole batch has been committed, and throws StorageError when it was not.
 */
#include "devserver/SqliteStorage.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace devserver {

namespace {

// How long SQLite keeps retrying a locked database before a call fails; openConnection sets it on
// each connection.
constexpr int busyTimeoutMs = 5000;
// Written to the file's user_version by Open, which refuses a file carrying a higher number.
constexpr int schemaVersion = 1;
// Bounds how long a batch can stay open when new writers keep arriving before the last one has
// finished.
constexpr int maxBatchMembers = 1000;

// Runs at each Open, so each statement must be harmless on a file that already has its tables. IF
// NOT EXISTS leaves an existing table as it is: a column added here would not reach older files.
// STRICT makes SQLite refuse a value that does not fit the column's type.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  user_id TEXT PRIMARY KEY NOT NULL,
  token TEXT NOT NULL,
  facebook_id TEXT UNIQUE,
  language_code TEXT NOT NULL,
  gem_count INTEGER NOT NULL,
  key_count INTEGER NOT NULL,
  create_date TEXT NOT NULL,
  login_date TEXT NOT NULL,
  login_count INTEGER NOT NULL,
  reward_day INTEGER NOT NULL,
  reward_claims INTEGER NOT NULL
) STRICT;
CREATE TABLE IF NOT EXISTS chapters (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts (user_id),
  book_id INTEGER NOT NULL,
  chapter_id INTEGER NOT NULL,
  chapter_index INTEGER NOT NULL,
  complete_count INTEGER NOT NULL,
  reset_count INTEGER NOT NULL,
  is_completed INTEGER NOT NULL,
  game_name TEXT NOT NULL,
  create_date TEXT NOT NULL,
  update_date TEXT NOT NULL,
  required_key TEXT NOT NULL,
  paid INTEGER NOT NULL,
  UNIQUE (user_id, book_id, chapter_id)
) STRICT;
CREATE TABLE IF NOT EXISTS story_keys (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts (user_id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  UNIQUE (user_id, key)
) STRICT;
CREATE TABLE IF NOT EXISTS actions (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts (user_id),
  action_type TEXT NOT NULL,
  action_content TEXT NOT NULL,
  book_id INTEGER NOT NULL,
  chapter_id INTEGER NOT NULL,
  create_date TEXT NOT NULL,
  price INTEGER NOT NULL
) STRICT;
CREATE INDEX IF NOT EXISTS actions_by_user ON actions (user_id, id);
)sql";

// ReadAccount and the binds in InsertAccount follow this order by position, so all three must
// change together.
constexpr const char* accountColumns =
    "user_id, token, facebook_id, language_code, gem_count, key_count, create_date, login_date, "
    "login_count, reward_day, reward_claims";
// ReadChapter reads by position in this order. SaveChapter names its own columns, so a new column
// has to be added there too.
constexpr const char* chapterColumns =
    "id, user_id, book_id, chapter_id, chapter_index, complete_count, reset_count, is_completed, "
    "game_name, create_date, update_date, required_key, paid";

// Must be called straight after the failing call, since sqlite3_errmsg describes the connection's
// most recent error.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

// Owns one SQLite handle and the statements prepared on it. It has no lock: its holder must be the
// only thread using it.
class SqliteStorage::Connection {
public:
    explicit Connection(sqlite3* db) : db(db) {}
    ~Connection() {
        // Statements go before the handle, because sqlite3_close refuses to close a connection
        // that still has unfinalized ones.
        for (auto& [sql, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Looks the statement up by its exact SQL text and compiles it on first use only. The
    // connection keeps ownership. Two live Query objects with the same text would share one
    // statement and disturb each other's rows and bindings.
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto it = statements.find(sql);
        if (it != statements.end())
            return it->second;
        sqlite3_stmt* statement = nullptr;
        // The PERSISTENT flag tells SQLite that the statement will be kept for a long time and
        // reused.
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            Fail(db, "prepare");
        statements.emplace(sql, statement);
        return statement;
    }

    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db, sql);
    }

    sqlite3* db;

private:
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

namespace {

// One use of a prepared statement: values bound in order, rows read, and the statement reset after.
class Query {
public:
    Query(SqliteStorage::Connection& connection, const std::string& sql)
        : db(connection.db), statement(connection.Prepare(sql)) {}
    ~Query() {
        // A lookup that stops after its first row leaves the statement in mid-run, which would
        // hold its read open; the reset ends that. Resetting does not drop bound values, hence the
        // second call.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Placeholders are numbered from 1, so bound is raised before use. SQLITE_TRANSIENT makes
    // SQLite copy the text, which may therefore go away before the query runs.
    Query& Bind(std::string_view text) {
        if (sqlite3_bind_text64(statement, ++bound, text.data(), text.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8) != SQLITE_OK)
            Fail(db, "bind");
        return *this;
    }
    Query& Bind(std::int64_t value) {
        if (sqlite3_bind_int64(statement, ++bound, value) != SQLITE_OK)
            Fail(db, "bind");
        return *this;
    }
    // A string literal passed to Bind would choose this overload, because pointer to bool is a
    // built-in conversion and string_view is not; wrap literals in a string_view.
    Query& Bind(bool value) { return Bind(static_cast<std::int64_t>(value ? 1 : 0)); }
    // An empty text is stored as NULL, for columns where "none" must not collide under UNIQUE.
    Query& BindOrNull(std::string_view text) {
        if (!text.empty())
            return Bind(text);
        if (sqlite3_bind_null(statement, ++bound) != SQLITE_OK)
            Fail(db, "bind");
        return *this;
    }

    // True while a row is ready.
    bool Step() {
        int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            Fail(db, "step");
        // Only the end of the rows rewinds the column here. After a ready row it stays where the
        // reads left it, so loops call NextRow.
        column = 0;
        return false;
    }
    void Run() {
        while (Step()) {
        }
    }

    // Columns are read in order, starting again at each row.
    std::int64_t Int() { return sqlite3_column_int64(statement, column++); }
    // NULL comes back as an empty string, the reverse of BindOrNull. The byte count is asked for
    // after the text, as SQLite advises, and keeps any zero bytes inside the value.
    std::string Text() {
        int index = column++;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                    : std::string();
    }
    // Needed between rows: in StoryKeys, reading key and value moves column from 0 to 2, and
    // without this the second row would be read from column 2, which does not exist.
    void NextRow() { column = 0; }

private:
    sqlite3* db;
    sqlite3_stmt* statement;
    int bound = 0;
    int column = 0;
};

// The query must be standing on a row selected with accountColumns. Each read advances the column,
// so the order of these lines is what matches values to fields.
AccountRow ReadAccount(Query& query) {
    AccountRow row;
    row.userId = query.Text();
    row.token = query.Text();
    row.facebookId = query.Text();
    row.languageCode = query.Text();
    row.gemCount = query.Int();
    row.keyCount = query.Int();
    row.createDate = query.Text();
    row.loginDate = query.Text();
    row.loginCount = query.Int();
    row.rewardDay = query.Int();
    row.rewardClaims = query.Int();
    return row;
}

ChapterRow ReadChapter(Query& query) {
    ChapterRow row;
    row.id = query.Int();
    row.userId = query.Text();
    row.bookId = query.Int();
    row.chapterId = query.Int();
    row.chapterIndex = query.Int();
    row.completeCount = query.Int();
    row.resetCount = query.Int();
    row.completed = query.Int() != 0;
    row.gameName = query.Text();
    row.createDate = query.Text();
    row.updateDate = query.Text();
    row.requiredKey = query.Text();
    row.paid = query.Int() != 0;
    return row;
}

}  // namespace

// One transaction, for reading or writing, filled in by SqliteStorage::Begin. Unless Commit was
// called, destruction discards its changes, so an exception thrown halfway through a request
// undoes that request.
class SqliteTx final : public StorageTx {
public:
    explicit SqliteTx(SqliteStorage& storage) : storage(storage) {}
    ~SqliteTx() override {
        if (!finished)
            storage.finish(*this, false);
    }

    std::optional<AccountRow> FindAccount(std::string_view userId) override {
        Query query(*connection,
                    std::string("SELECT ") + accountColumns + " FROM accounts WHERE user_id = ?");
        query.Bind(userId);
        if (!query.Step())
            return std::nullopt;
        return ReadAccount(query);
    }

    std::optional<AccountRow> FindAccountByFacebookId(std::string_view facebookId) override {
        Query query(*connection,
                    std::string("SELECT ") + accountColumns + " FROM accounts WHERE facebook_id = ?");
        query.Bind(facebookId);
        if (!query.Step())
            return std::nullopt;
        return ReadAccount(query);
    }

    // A user_id or Facebook ID that is already taken breaks a key constraint and raises
    // StorageError. Accounts without a Facebook ID are stored with NULL, which UNIQUE allows any
    // number of times.
    void InsertAccount(const AccountRow& a) override {
        Query query(*connection, std::string("INSERT INTO accounts (") + accountColumns +
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        query.Bind(a.userId).Bind(a.token).BindOrNull(a.facebookId).Bind(a.languageCode);
        query.Bind(a.gemCount).Bind(a.keyCount).Bind(a.createDate).Bind(a.loginDate);
        query.Bind(a.loginCount).Bind(a.rewardDay).Bind(a.rewardClaims);
        query.Run();
    }

    // Overwrites each column except user_id and create_date with the values in the row. Read the
    // account and update it within the same write transaction, or another request's change in
    // between is lost. An unknown user_id changes nothing and raises no error.
    void UpdateAccount(const AccountRow& a) override {
        Query query(*connection,
                    "UPDATE accounts SET token = ?, facebook_id = ?, language_code = ?, gem_count = ?, "
                    "key_count = ?, login_date = ?, login_count = ?, reward_day = ?, reward_claims = ? "
                    "WHERE user_id = ?");
        query.Bind(a.token).BindOrNull(a.facebookId).Bind(a.languageCode).Bind(a.gemCount);
        query.Bind(a.keyCount).Bind(a.loginDate).Bind(a.loginCount).Bind(a.rewardDay);
        query.Bind(a.rewardClaims).Bind(a.userId);
        query.Run();
    }

    std::vector<ChapterRow> Chapters(std::string_view userId) override {
        Query query(*connection, std::string("SELECT ") + chapterColumns +
                                     " FROM chapters WHERE user_id = ? ORDER BY book_id, chapter_id");
        query.Bind(userId);
        std::vector<ChapterRow> rows;
        while (query.Step()) {
            rows.push_back(ReadChapter(query));
            query.NextRow();
        }
        return rows;
    }

    std::optional<ChapterRow> FindChapter(std::string_view userId, std::int64_t bookId,
                                          std::int64_t chapterId) override {
        Query query(*connection, std::string("SELECT ") + chapterColumns +
                                     " FROM chapters WHERE user_id = ? AND book_id = ? AND chapter_id = ?");
        query.Bind(userId).Bind(bookId).Bind(chapterId);
        if (!query.Step())
            return std::nullopt;
        return ReadChapter(query);
    }

    // An id of 0 marks a row that is not stored yet. The insert writes the new id back into the
    // caller's row, so saving the same row again takes the update path. The update leaves user,
    // book, chapter and creation date as first stored.
    void SaveChapter(ChapterRow& c) override {
        if (c.id == 0) {
            Query query(*connection,
                        "INSERT INTO chapters (user_id, book_id, chapter_id, chapter_index, complete_count, "
                        "reset_count, is_completed, game_name, create_date, update_date, required_key, paid) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            query.Bind(c.userId).Bind(c.bookId).Bind(c.chapterId).Bind(c.chapterIndex);
            query.Bind(c.completeCount).Bind(c.resetCount).Bind(c.completed).Bind(c.gameName);
            query.Bind(c.createDate).Bind(c.updateDate).Bind(c.requiredKey).Bind(c.paid);
            query.Run();
            // The value belongs to the connection and is that of its latest insert; no other
            // writer can slip in between, as this transaction holds writerLock.
            c.id = sqlite3_last_insert_rowid(connection->db);
            return;
        }
        Query query(
            *connection,
            "UPDATE chapters SET chapter_index = ?, complete_count = ?, reset_count = ?, "
            "is_completed = ?, game_name = ?, update_date = ?, required_key = ?, paid = ? WHERE id = ?");
        query.Bind(c.chapterIndex).Bind(c.completeCount).Bind(c.resetCount).Bind(c.completed);
        query.Bind(c.gameName).Bind(c.updateDate).Bind(c.requiredKey).Bind(c.paid).Bind(c.id);
        query.Run();
    }

    std::vector<StoryKeyRow> StoryKeys(std::string_view userId) override {
        Query query(*connection, "SELECT key, value FROM story_keys WHERE user_id = ? ORDER BY id");
        query.Bind(userId);
        std::vector<StoryKeyRow> rows;
        while (query.Step()) {
            StoryKeyRow row;
            row.key = query.Text();
            row.value = query.Text();
            rows.push_back(std::move(row));
            query.NextRow();
        }
        return rows;
    }

    void SetStoryKey(std::string_view userId, std::string_view key, std::string_view value) override {
        // The row keeps its id on an update, so keys stay in the order they were first set.
        Query query(*connection,
                    "INSERT INTO story_keys (user_id, key, value) VALUES (?, ?, ?) "
                    "ON CONFLICT (user_id, key) DO UPDATE SET value = excluded.value");
        query.Bind(userId).Bind(key).Bind(value);
        query.Run();
    }

    // Gives the newest entries, oldest first. With ids 1 to 5 and a limit of 3, the query yields
    // 5, 4, 3 and the reversal returns 3, 4, 5. SQLite takes a negative limit as no limit.
    std::vector<ActionRow> Actions(std::string_view userId, int limit) override {
        Query query(
            *connection,
            "SELECT id, user_id, action_type, action_content, book_id, chapter_id, create_date, price "
            "FROM actions WHERE user_id = ? ORDER BY id DESC LIMIT ?");
        // The cast is required: a plain int converts equally well to int64_t and to bool, so the
        // call would be ambiguous.
        query.Bind(userId).Bind(static_cast<std::int64_t>(limit));
        std::vector<ActionRow> rows;
        while (query.Step()) {
            ActionRow row;
            row.id = query.Int();
            row.userId = query.Text();
            row.actionType = query.Text();
            row.actionContent = query.Text();
            row.bookId = query.Int();
            row.chapterId = query.Int();
            row.createDate = query.Text();
            row.price = query.Int();
            rows.push_back(std::move(row));
            query.NextRow();
        }
        std::reverse(rows.begin(), rows.end());
        return rows;
    }

    void AddAction(ActionRow& a) override {
        Query query(*connection,
                    "INSERT INTO actions (user_id, action_type, action_content, book_id, chapter_id, "
                    "create_date, price) VALUES (?, ?, ?, ?, ?, ?, ?)");
        query.Bind(a.userId).Bind(a.actionType).Bind(a.actionContent).Bind(a.bookId).Bind(a.chapterId);
        query.Bind(a.createDate).Bind(a.price);
        query.Run();
        a.id = sqlite3_last_insert_rowid(connection->db);
    }

    void Commit() override {
        // Set before finish, which may throw; otherwise the destructor would end the same
        // transaction a second time, with the writer lock already given up.
        finished = true;
        storage.finish(*this, true);
    }

    SqliteStorage& storage;
    // Points at the reader below or at the storage's shared writer; it owns neither.
    SqliteStorage::Connection* connection = nullptr;
    std::unique_ptr<SqliteStorage::Connection> reader;  // a read transaction's own connection
    std::unique_lock<std::mutex> writer;                // held by a write transaction until it ends
    std::shared_ptr<SqliteStorage::Batch> batch;
    bool finished = false;
};

SqliteStorage::SqliteStorage(std::string path, Durability durability)
    : path(std::move(path)), durability(durability) {}

// Defined here because destroying the connections needs the full definition of Connection.
SqliteStorage::~SqliteStorage() = default;

std::unique_ptr<SqliteStorage> SqliteStorage::Open(const std::string& path, Durability durability,
                                                   std::string& error) {
    // Connections are opened without their own mutex and used from several threads, which requires
    // a library built with its internal locks.
    if (!sqlite3_threadsafe()) {
        error = "SQLite is built without thread support";
        return nullptr;
    }
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(path, durability));
    try {
        std::error_code ec;
        // Asked before openConnection, which creates a missing file; afterwards a new file could
        // not be told from an old one.
        const bool existed = std::filesystem::exists(path, ec);
        auto connection = storage->openConnection();
        // Every account's token is in this file: a new one is the owner's alone, and SQLite gives its
        // journals the same mode.
        if (!existed)
            std::filesystem::permissions(
                path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
        // The file switches to WAL once and stays so; every later connection finds it in WAL mode.
        std::string mode;
        {
            Query query(*connection, "PRAGMA journal_mode = WAL");
            mode = query.Step() ? query.Text() : "";
        }
        if (mode != "wal") {
            error = path + ": cannot switch the database to WAL mode";
            return nullptr;
        }
        // Takes the write lock before the version is read, so two processes opening the same file
        // set it up one after the other.
        connection->Exec("BEGIN IMMEDIATE");
        std::int64_t found = 0;
        {
            Query query(*connection, "PRAGMA user_version");
            // A new file reports 0, which passes the check below and gets the tables and version
            // 1; a file reporting 2 is refused.
            found = query.Step() ? query.Int() : 0;
        }
        if (found > schemaVersion) {
            connection->Exec("ROLLBACK");
            error = path + ": the database was made by a newer server (schema " + std::to_string(found) + ")";
            return nullptr;
        }
        connection->Exec(schema);
        connection->Exec(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str());
        connection->Exec("COMMIT");
        storage->writer = std::move(connection);
    } catch (const StorageError& e) {
        error = path + ": " + e.what();
        return nullptr;
    }
    return storage;
}

// Opens a connection for one user at a time: NOMUTEX leaves out SQLite's own locking of the
// handle. The pool and writerLock provide that exclusivity.
std::unique_ptr<SqliteStorage::Connection> SqliteStorage::openConnection() {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; it is null only when memory ran out.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StorageError("open: " + message);
    }
    auto connection = std::make_unique<Connection>(db);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // Foreign keys and the synchronous level are settings of the connection, not of the file, so
    // each new one needs them. In WAL mode, FULL syncs at each commit, while NORMAL may lose the
    // latest commits in a power cut without corrupting the file.
    connection->Exec("PRAGMA foreign_keys = ON");
    connection->Exec(durability == Durability::Full ? "PRAGMA synchronous = FULL"
                                                    : "PRAGMA synchronous = NORMAL");
    return connection;
}

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::acquire() {
    {
        std::lock_guard lock(poolLock);
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
    }
    // Reached with poolLock released, so a slow open does not hold up requests that could use an
    // idle connection.
    return openConnection();
}

// The connection must have no transaction open, since the next Begin sends BEGIN on it. Nothing
// trims the pool, so it grows to the largest number of reads that ran at once.
void SqliteStorage::release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(poolLock);
    idle.push_back(std::move(connection));
}

std::unique_ptr<StorageTx> SqliteStorage::Begin(Access access) {
    auto tx = std::make_unique<SqliteTx>(*this);
    if (access == Access::Read) {
        tx->reader = acquire();
        tx->connection = tx->reader.get();
        // A plain BEGIN takes no lock; the snapshot is fixed by the first SELECT, and later reads
        // in this transaction see that same state.
        tx->connection->Exec("BEGIN");
        return tx;
    }
    // Counted before blocking on the lock, so that the writer now finishing knows someone follows
    // and can leave the commit to them. The lock is held until finish, so a thread must not begin
    // a second write while its first is open.
    ++waitingWriters;
    tx->writer = std::unique_lock(writerLock);
    --waitingWriters;
    tx->connection = writer.get();
    try {
        // The first writer of a batch opens the SQL transaction; later ones join it. The savepoint
        // lets each request be undone alone, and its name can be reused because finish releases it
        // before the next writer enters.
        if (!openBatch) {
            writer->Exec("BEGIN IMMEDIATE");
            openBatch = std::make_shared<Batch>();
        }
        tx->batch = openBatch;
        writer->Exec("SAVEPOINT request");
    } catch (const StorageError& e) {
        failBatch(e.what());
        // failBatch has already rolled everything back, so the destructor must not call finish; it
        // only lets go of the lock.
        tx->finished = true;
        throw;
    }
    return tx;
}

// Ends a transaction, keeping or discarding its changes. With keep false no StorageError leaves
// it, which matters because the destructor calls it that way.
void SqliteStorage::finish(SqliteTx& tx, bool keep) {
    if (tx.reader) {
        if (keep) {
            tx.connection->Exec("COMMIT");
        } else {
            // Called directly rather than through Exec, so a failure here is ignored instead of
            // thrown.
            sqlite3_exec(tx.connection->db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        release(std::move(tx.reader));
        return;
    }
    std::shared_ptr<Batch> batch = tx.batch;
    try {
        if (keep) {
            writer->Exec("RELEASE request");
            batch->members += 1;
        } else {
            // Undoes this request only, and the release then removes the savepoint itself. If
            // SQLite has already dropped the whole transaction after a serious error, the
            // savepoint is gone, this raises, and the entire batch fails.
            writer->Exec("ROLLBACK TO request");
            writer->Exec("RELEASE request");
        }
        // The last writer of a wave commits for everyone before it: one wait for the disk serves
        // every request that queued up while the previous commit was on its way.
        if (waitingWriters == 0 || batch->members >= maxBatchMembers) {
            writer->Exec("COMMIT");
            openBatch = nullptr;
            settle(*batch, true, "");
        }
    } catch (const StorageError& e) {
        failBatch(e.what());
    }
    // Must come before the wait below: the batch may need the next writer to settle it, and that
    // writer is blocked on this lock.
    tx.writer.unlock();
    if (!keep)
        return;
    std::unique_lock guard(batch->lock);
    // The condition is checked first, so a request that settled the batch itself passes straight
    // through.
    batch->settledSignal.wait(guard, [&] { return batch->settled; });
    if (!batch->committed)
        throw StorageError(batch->error);
}

// The caller must hold writerLock. The rollback's own result is ignored, as SQLite may have ended
// the transaction already.
void SqliteStorage::failBatch(const std::string& error) {
    // Nothing of a batch is kept once any part of it went wrong; every request in it is told.
    sqlite3_exec(writer->db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Empty when BEGIN IMMEDIATE itself failed, in which case no request has joined and none is
    // waiting.
    if (openBatch)
        settle(*openBatch, false, error);
    openBatch = nullptr;
}

// The outcome is stored under the batch's lock, so a waiter cannot check the flag, miss the signal
// and then sleep for good. All waiters are woken, since each request of the batch has its own
// reply to give.
void SqliteStorage::settle(Batch& batch, bool committed, const std::string& error) {
    {
        std::lock_guard guard(batch.lock);
        batch.settled = true;
        batch.committed = committed;
        batch.error = error;
    }
    batch.settledSignal.notify_all();
}

}  // namespace devserver
