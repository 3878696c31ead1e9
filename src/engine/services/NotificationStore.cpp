/*
 * Stores channels and notifications in SQLite through statements that Open prepares once and later
 * calls reuse. AddLocal and AddPush write rows as pending, TakeDue flips the due ones to the
 * caller's state and returns them in the same statement, and List reads without changing anything.
 * The times come from the caller; the store never reads a clock. If even the in-memory database
 * fails to start, the object still exists with a null db, and its operations then return false, 0
 * or an empty list. The statements belong to the connection and have to go before it.
 */
#include "engine/services/NotificationStore.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/UserFolders.h"
#include "engine/storage/SqliteFile.h"

namespace engine {

namespace {

// Runs at each open, so existing tables are left as they are. AUTOINCREMENT hands out ids from 1
// and does not reuse them, which leaves 0 free to mean failure.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS channels ("
    "id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL, "
    "shows_badge INTEGER NOT NULL, shows_lights INTEGER NOT NULL, vibrates INTEGER NOT NULL, "
    "high_priority INTEGER NOT NULL, style INTEGER NOT NULL, privacy INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notifications ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, source INTEGER NOT NULL, channel_id TEXT NOT NULL, "
    "app_id TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, deliver_at INTEGER NOT NULL, "
    "created_at INTEGER NOT NULL, state INTEGER NOT NULL, state_changed_at INTEGER NOT NULL);";

// Read by position in ReadNotification: a column added or moved here needs the same change there.
constexpr const char* kColumns =
    "id, source, channel_id, app_id, title, body, deliver_at, created_at, state, state_changed_at";

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // The text call comes before the byte count, since it may convert the value and change its
    // length. A NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

// The file may have been edited by hand: a number outside its enum reads as the first value.
template <class Enum>
Enum ColumnEnum(sqlite3_stmt* statement, int column, int count) {
    // With a count of 3, a stored 2 is kept while 3 or -1 becomes 0.
    const int value = sqlite3_column_int(statement, column);
    return static_cast<Enum>(value >= 0 && value < count ? value : 0);
}

StoredNotification ReadNotification(sqlite3_stmt* statement) {
    StoredNotification n;
    n.id = sqlite3_column_int64(statement, 0);
    n.source = ColumnEnum<NotificationSource>(statement, 1, 2);
    n.channelId = ColumnText(statement, 2);
    n.appId = ColumnText(statement, 3);
    n.title = ColumnText(statement, 4);
    n.body = ColumnText(statement, 5);
    n.deliverAt = sqlite3_column_int64(statement, 6);
    n.createdAt = sqlite3_column_int64(statement, 7);
    n.state = ColumnEnum<NotificationState>(statement, 8, 3);
    n.stateChangedAt = sqlite3_column_int64(statement, 9);
    return n;
}

// Not owned: whoever set it must set another or nullptr before destroying the store.
NotificationStore* currentStore = nullptr;

}  // namespace

struct NotificationStatements {
    sqlite3_stmt* saveChannel = nullptr;
    sqlite3_stmt* findChannel = nullptr;
    sqlite3_stmt* channels = nullptr;
    sqlite3_stmt* add = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* takeDue = nullptr;

    // Finalising a null statement does nothing, so a set only partly prepared can be destroyed
    // too.
    ~NotificationStatements() {
        for (sqlite3_stmt* statement : {saveChannel, findChannel, channels, add, list, takeDue})
            sqlite3_finalize(statement);
    }
};

std::string_view NotificationSourceName(NotificationSource source) {
    return source == NotificationSource::Push ? "push" : "local";
}

std::string_view NotificationStateName(NotificationState state) {
    switch (state) {
        case NotificationState::Pending:
            return "pending";
        case NotificationState::Shown:
            return "shown";
        case NotificationState::Muted:
            return "muted";
    }
    return "pending";
}

std::unique_ptr<NotificationStore> NotificationStore::Open(const std::string& path) {
    std::unique_ptr<NotificationStatements> statements;
    auto setup = [&statements](sqlite3* db) -> std::optional<SqliteOpenFailure> {
        // The tables must exist before the statements are prepared, as SQLite resolves table and
        // column names at that point.
        if (auto failure = ExecuteSql(db, kSchema, "creating the tables"))
            return failure;
        statements = std::make_unique<NotificationStatements>();
        const std::string columns = kColumns;
        struct Wanted {
            sqlite3_stmt** slot;
            std::string sql;
        };
        // In the add statement the 0 is Pending and ?7 fills both created_at and state_changed_at.
        // In takeDue, with ?2 at 100, a local row due at 100 is taken and one due at 101 waits; a
        // push row ignores its time and needs a matching, non-empty ?3. RETURNING gives the row
        // after the update, so the new state is what callers see.
        const Wanted wanted[] = {
            {&statements->saveChannel,
             "INSERT OR REPLACE INTO channels (id, name, description, shows_badge, shows_lights, vibrates, "
             "high_priority, style, privacy) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
            {&statements->findChannel, "SELECT 1 FROM channels WHERE id = ?1"},
            {&statements->channels,
             "SELECT id, name, description, shows_badge, shows_lights, vibrates, high_priority, style, "
             "privacy FROM channels ORDER BY id"},
            {&statements->add,
             "INSERT INTO notifications (source, channel_id, app_id, title, body, deliver_at, created_at, "
             "state, state_changed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?7)"},
            {&statements->list, "SELECT " + columns + " FROM notifications ORDER BY deliver_at, id"},
            // One statement, so that two processes polling the same file never both take a notification.
            {&statements->takeDue,
             "UPDATE notifications SET state = ?1, state_changed_at = ?2 WHERE state = 0 AND "
             "((source = 0 AND deliver_at <= ?2) OR (source = 1 AND ?3 <> '' AND app_id = ?3)) "
             "RETURNING " +
                 columns},
        };
        // A file whose tables lack an expected column passes the IF NOT EXISTS step and is caught
        // here.
        for (const Wanted& w : wanted) {
            int rc = sqlite3_prepare_v3(db, w.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, w.slot, nullptr);
            if (rc != SQLITE_OK)
                return SqliteFailure(db, rc, "the table layout is unusable");
        }
        return std::nullopt;
    };
    // The last callback lets the statements be dropped early: sqlite3_close cannot close a
    // connection that still has unfinalised statements.
    SqliteOpenResult opened =
        OpenSqliteFile(path, "Notification store", setup, [&statements] { statements.reset(); });
    // The path check also ends the recursion: OpenInMemory comes back here with ":memory:", and a
    // failure there goes on to build a store without a database.
    if (!opened.db && path != ":memory:") {
        Log::Error("Notification store '" + path + "' " + opened.problem +
                   "; keeping notifications in memory only this session");
        return OpenInMemory();
    }
    if (!opened.db)
        Log::Error("Notification store in memory could not be started (" + opened.problem + ")");
    return std::unique_ptr<NotificationStore>(new NotificationStore(path, opened.db, std::move(statements)));
}

std::unique_ptr<NotificationStore> NotificationStore::OpenInMemory() {
    return Open(":memory:");
}

std::string NotificationStore::DefaultPath() {
    return UserDataFolder() + "/velorath/notifications.sqlite";
}

NotificationStore& NotificationStore::Current() {
    if (currentStore)
        return *currentStore;
    // Created on the first call that finds no store set, then kept until the process ends, so its
    // contents are still there after a SetCurrent and a return to nullptr.
    static std::unique_ptr<NotificationStore> fallback = OpenInMemory();
    return *fallback;
}

void NotificationStore::SetCurrent(NotificationStore* store) {
    currentStore = store;
}

NotificationStore::NotificationStore(std::string path, sqlite3* db,
                                     std::unique_ptr<NotificationStatements> statements)
    : path(std::move(path)), db(db), statements(std::move(statements)) {}

NotificationStore::~NotificationStore() {
    // sqlite3_close refuses while statements are open, and the members would otherwise be
    // destroyed only after this body.
    statements.reset();
    sqlite3_close(db);
}

bool NotificationStore::SaveChannel(const NotificationChannel& channel) {
    if (!db)
        return false;
    sqlite3_stmt* s = statements->saveChannel;
    SqliteStatementUse use(s);
    SqliteBindText(s, 1, channel.id);
    SqliteBindText(s, 2, channel.name);
    SqliteBindText(s, 3, channel.description);
    sqlite3_bind_int(s, 4, channel.showsBadge);
    sqlite3_bind_int(s, 5, channel.showsLights);
    sqlite3_bind_int(s, 6, channel.vibrates);
    sqlite3_bind_int(s, 7, channel.highPriority);
    // Enums are stored by number, so reordering their values would change what existing files
    // mean.
    sqlite3_bind_int(s, 8, static_cast<int>(channel.style));
    sqlite3_bind_int(s, 9, static_cast<int>(channel.privacy));
    if (sqlite3_step(s) != SQLITE_DONE) {
        Log::Error("Notification store '" + path + "': could not save channel '" + channel.id + "' (" +
                   sqlite3_errmsg(db) + ")");
        return false;
    }
    return true;
}

bool NotificationStore::HasChannel(std::string_view id) const {
    if (!db)
        return false;
    SqliteStatementUse use(statements->findChannel);
    SqliteBindText(statements->findChannel, 1, id);
    return sqlite3_step(statements->findChannel) == SQLITE_ROW;
}

std::vector<NotificationChannel> NotificationStore::Channels() const {
    std::vector<NotificationChannel> out;
    if (!db)
        return out;
    sqlite3_stmt* s = statements->channels;
    SqliteStatementUse use(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        NotificationChannel c;
        c.id = ColumnText(s, 0);
        c.name = ColumnText(s, 1);
        c.description = ColumnText(s, 2);
        c.showsBadge = sqlite3_column_int(s, 3) != 0;
        c.showsLights = sqlite3_column_int(s, 4) != 0;
        c.vibrates = sqlite3_column_int(s, 5) != 0;
        c.highPriority = sqlite3_column_int(s, 6) != 0;
        // The counts here and in ReadNotification are the sizes of the enums and have to grow with
        // them.
        c.style = ColumnEnum<NotificationStyle>(s, 7, 2);
        c.privacy = ColumnEnum<NotificationPrivacy>(s, 8, 3);
        out.push_back(std::move(c));
    }
    return out;
}

namespace {

std::int64_t Insert(sqlite3* db, sqlite3_stmt* s, const std::string& path, NotificationSource source,
                    std::string_view channelId, std::string_view appId, std::string_view title,
                    std::string_view body, std::int64_t deliverAt, std::int64_t now) {
    // Checked before the statement is used, which may be null when the store has no database.
    if (!db)
        return 0;
    SqliteStatementUse use(s);
    sqlite3_bind_int(s, 1, static_cast<int>(source));
    SqliteBindText(s, 2, channelId);
    SqliteBindText(s, 3, appId);
    SqliteBindText(s, 4, title);
    SqliteBindText(s, 5, body);
    sqlite3_bind_int64(s, 6, deliverAt);
    sqlite3_bind_int64(s, 7, now);
    if (sqlite3_step(s) != SQLITE_DONE) {
        Log::Error("Notification store '" + path + "': could not add a " +
                   std::string(NotificationSourceName(source)) + " notification (" + sqlite3_errmsg(db) +
                   ")");
        return 0;
    }
    // This is the connection's latest insert, so it has to be read before another one runs on it.
    return sqlite3_last_insert_rowid(db);
}

}  // namespace

std::int64_t NotificationStore::AddLocal(std::string_view channelId, std::string_view title,
                                         std::string_view body, std::int64_t deliverAt, std::int64_t now) {
    // The arguments are evaluated before Insert can check db, so a missing statement set has to be
    // handled here. A delivery time already past is accepted and falls due at the next take.
    return Insert(db, statements ? statements->add : nullptr, path, NotificationSource::Local, channelId, "",
                  title, body, deliverAt, now);
}

std::int64_t NotificationStore::AddPush(std::string_view appId, std::string_view title, std::string_view body,
                                        std::int64_t now) {
    // A push carries an app instead of a channel, and its arrival time doubles as the delivery
    // time that sorting uses.
    return Insert(db, statements ? statements->add : nullptr, path, NotificationSource::Push, "", appId,
                  title, body, now, now);
}

std::vector<StoredNotification> NotificationStore::List() const {
    std::vector<StoredNotification> out;
    if (!db)
        return out;
    SqliteStatementUse use(statements->list);
    int rc;
    while ((rc = sqlite3_step(statements->list)) == SQLITE_ROW)
        out.push_back(ReadNotification(statements->list));
    if (rc != SQLITE_DONE)
        Log::Error("Notification store '" + path + "': could not list notifications (" + sqlite3_errmsg(db) +
                   ")");
    return out;
}

// `taken` has to be Shown or Muted: with Pending the rows would stay due and be returned again by
// the next call.
std::vector<StoredNotification> NotificationStore::TakeDue(std::int64_t now, std::string_view pushAppId,
                                                           NotificationState taken) {
    std::vector<StoredNotification> out;
    if (!db)
        return out;
    sqlite3_stmt* s = statements->takeDue;
    SqliteStatementUse use(s);
    sqlite3_bind_int(s, 1, static_cast<int>(taken));
    sqlite3_bind_int64(s, 2, now);
    SqliteBindText(s, 3, pushAppId);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back(ReadNotification(s));
    if (rc != SQLITE_DONE) {
        // Another process holding the file for longer than the busy wait: the due ones stay pending and
        // are taken on a later poll.
        Log::Warning("Notification store '" + path + "': could not take due notifications (" +
                     sqlite3_errmsg(db) + ")");
        // Rows read before the failure are dropped, since an update that did not finish leaves
        // them pending and they would otherwise be handed out twice.
        out.clear();
    }
    // RETURNING promises no order. Rows (100, id 5), (90, id 7) and (100, id 3) come out as ids 7,
    // 3, 5.
    std::sort(out.begin(), out.end(), [](const StoredNotification& a, const StoredNotification& b) {
        return a.deliverAt != b.deliverAt ? a.deliverAt < b.deliverAt : a.id < b.id;
    });
    return out;
}

}  // namespace engine
