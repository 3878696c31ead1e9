#include "engine/storage/SqliteFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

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

std::optional<SqliteOpenFailure> QuickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return SqliteFailure(db, rc, "reading the file");
    std::optional<SqliteOpenFailure> failure;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string text = verdict ? verdict : "";
        if (text != "ok")
            failure = SqliteOpenFailure{"integrity check failed: " + OneLineVerdict(text), true};
    } else {
        failure = SqliteFailure(db, rc, "reading the file");
    }
    sqlite3_finalize(statement);
    return failure;
}

// Opens path and makes it ready for use, or says why it cannot be; on failure nothing is left open.
std::optional<SqliteOpenFailure> TryOpen(const std::string& path, const SqliteSetup& setup,
                                         const SqliteDiscard& discard, sqlite3*& out) {
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    if (existed && !fs::is_regular_file(path, ec))
        return SqliteOpenFailure{"not a regular file", false};

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The stores hold the player's account ID and access token: a new file is the owner's alone, and
    // SQLite gives its journals the same mode.
    if (rc == SQLITE_OK && !existed)
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
    std::optional<SqliteOpenFailure> failure;
    if (rc != SQLITE_OK) {
        failure = SqliteFailure(db, rc, "opening the file");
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
        failure = SqliteOpenFailure{"the file is read-only", false};
    // The tables are made and checked before the journal mode changes, so a file that turns out unusable
    // is moved aside exactly as it was found.
    bool setUp = false;
    if (!failure) {
        failure = setup(db);
        setUp = true;
    }
    // WAL with synchronous=NORMAL commits without waiting on the disk yet never loses a committed change
    // when the process is killed; only a power cut can take back the last few.
    if (!failure)
        failure = ExecuteSql(db, "PRAGMA journal_mode=WAL", "setting up the journal");
    if (!failure)
        failure = ExecuteSql(db, "PRAGMA synchronous=NORMAL", "setting up the journal");

    if (failure) {
        if (setUp)
            discard();
        sqlite3_close(db);
        return failure;
    }
    out = db;
    return std::nullopt;
}

// Moves the file and any journal beside it to '<path>.corrupt-N', N the first number not yet used, so a
// stale journal cannot be replayed into the fresh file. Returns the new name, or nothing with why.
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

}  // namespace

SqliteOpenFailure SqliteFailure(sqlite3* db, int code, std::string_view during) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {std::string(during) + ": " + message, CodeMeansFileIsBad(code)};
}

std::optional<SqliteOpenFailure> ExecuteSql(sqlite3* db, const char* sql, std::string_view during) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return SqliteFailure(db, rc, during);
    return std::nullopt;
}

SqliteOpenResult OpenSqliteFile(const std::string& path, std::string_view what, const SqliteSetup& setup,
                                const SqliteDiscard& discard) {
    if (path.empty())
        return {nullptr, "has no path"};
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        // Folders made here are the owner's alone; folders that were there already are left as they are.
        std::vector<fs::path> made;
        for (fs::path at = parent; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
            made.push_back(at);
            if (at == at.parent_path())
                break;
        }
        fs::create_directories(parent, ec);
        for (const fs::path& folder : made)
            fs::permissions(folder, fs::perms::owner_all, ec);
    }

    sqlite3* db = nullptr;
    std::optional<SqliteOpenFailure> failure = TryOpen(path, setup, discard, db);
    if (failure && !failure->fileIsBad)
        return {nullptr, "could not be opened (" + failure->reason + ")"};
    if (failure) {
        std::string moveError;
        std::optional<std::string> movedTo = MoveAside(path, moveError);
        if (!movedTo) {
            return {nullptr, "is unreadable (" + failure->reason + ") and could not be moved aside (" +
                                 moveError + ")"};
        }
        std::optional<SqliteOpenFailure> retry = TryOpen(path, setup, discard, db);
        if (retry) {
            return {nullptr, "is unreadable (" + failure->reason + "); moved aside to '" + *movedTo +
                                 "' but a fresh store could not be started (" + retry->reason + ")"};
        }
        Log::Error(std::string(what) + " '" + path + "' is unreadable (" + failure->reason +
                   "); moved aside to '" + *movedTo + "' and starting empty");
    }
    return {db, {}};
}

}  // namespace engine
