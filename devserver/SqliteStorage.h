#pragma once
// The Storage of one SQLite file in WAL mode. Readers work on pooled connections of their own and never
// wait for the writer. Writers take one lock and share one connection, so that two of them never race
// for SQLite's own lock; the writers that queue up while a commit waits for the disk are committed
// together by the last of them (group commit), so a durable commit costs one disk wait per batch
// rather than per request. Every statement is prepared once per connection and bound by parameter.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/Storage.h"

struct sqlite3;

namespace devserver {

class SqliteTx;

class SqliteStorage final : public Storage {
public:
    enum class Durability {
        Full,    // every commit reaches the disk before it is answered
        Normal,  // commits survive a crash of the process, not of the machine
    };

    // Opens (or creates) the database file and its tables; nothing and an error text on failure.
    static std::unique_ptr<SqliteStorage> Open(const std::string& path, Durability durability,
                                               std::string& error);
    ~SqliteStorage() override;

    // A write transaction's Commit returns once its batch is on the disk, and throws when the batch
    // could not be committed.
    std::unique_ptr<StorageTx> Begin(Access access) override;

    class Connection;
    // Write transactions that share one commit.
    struct Batch {
        int members = 0;  // transactions that committed into it
        bool settled = false;
        bool committed = false;
        std::string error;
        std::mutex lock;
        std::condition_variable settledSignal;  // each batch has its own, so a commit wakes only its members
    };

private:
    friend class SqliteTx;

    SqliteStorage(std::string path, Durability durability);
    std::unique_ptr<Connection> openConnection();
    std::unique_ptr<Connection> acquire();
    void release(std::unique_ptr<Connection> connection);
    void finish(SqliteTx& tx, bool keep);
    void failBatch(const std::string& error);
    void settle(Batch& batch, bool committed, const std::string& error);

    std::string path;
    Durability durability;
    std::mutex poolLock;
    std::vector<std::unique_ptr<Connection>> idle;  // readers' connections

    // Writes go through one connection, one transaction at a time; each is a savepoint inside the
    // open batch, so that one that fails undoes only itself.
    std::mutex writerLock;
    std::unique_ptr<Connection> writer;
    std::shared_ptr<Batch> openBatch;  // guarded by writerLock
    std::atomic<int> waitingWriters{0};
};

}  // namespace devserver
