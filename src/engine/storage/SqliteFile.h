#pragma once
// Opening the game's own SQLite files (the preference stores, the notification scheduler's file) so
// that a damaged file never stops the game: a file that is not a usable database is moved aside to
// '<path>.corrupt-N' and a fresh one started, with one error line saying so. What is kept in the file
// is the caller's; this only opens, checks and sets up the journal.

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SqliteOpenFailure {
    std::string reason;
    // True when the file itself is the problem and moving it aside lets a fresh one start; false for
    // trouble such as a lock held by another process, where the file must be left alone.
    bool fileIsBad = false;
};

// Runs on the open file after its integrity check, before the journal changes: makes the tables and
// prepares the statements, or says why the file cannot hold them.
using SqliteSetup = std::function<std::optional<SqliteOpenFailure>(sqlite3*)>;
// Releases whatever the setup made when the open fails after it ran (statements must go before the
// connection closes).
using SqliteDiscard = std::function<void()>;

// Resets a statement when a call is done with it, whichever way the call leaves.
class SqliteStatementUse {
public:
    explicit SqliteStatementUse(sqlite3_stmt* statement) : statement(statement) {}
    ~SqliteStatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    SqliteStatementUse(const SqliteStatementUse&) = delete;
    SqliteStatementUse& operator=(const SqliteStatementUse&) = delete;

private:
    sqlite3_stmt* statement;
};

// Binds text, an empty view as an empty string rather than SQL NULL.
inline void SqliteBindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

// The failure of a call that gave `code`, with SQLite's message.
SqliteOpenFailure SqliteFailure(sqlite3* db, int code, std::string_view during);
// Runs one statement with no result rows.
std::optional<SqliteOpenFailure> ExecuteSql(sqlite3* db, const char* sql, std::string_view during);

struct SqliteOpenResult {
    sqlite3* db = nullptr;  // null when no file could be used
    std::string problem;    // with a null db: why, to end the caller's own error line
};

// Opens path read-write, creating it and its folder. `what` names the file in the log ("Key-value
// store"). A file that is unreadable is moved aside and started afresh, logging "<what> '<path>' is
// unreadable (...); moved aside to '...' and starting empty"; when nothing works the result has no
// database and the caller decides what to fall back on.
SqliteOpenResult OpenSqliteFile(const std::string& path, std::string_view what, const SqliteSetup& setup,
                                const SqliteDiscard& discard);

}  // namespace engine
