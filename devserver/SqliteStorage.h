#pragma once
// The Storage of one SQLite file in WAL mode: readers never wait for the writer, and write transactions
// take one lock first, so that two of them never race for SQLite's own lock. Every statement is
// prepared once per connection and bound by parameter; connections are pooled, one per concurrent
// transaction.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/Storage.h"

struct sqlite3;

namespace devserver {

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

    std::unique_ptr<StorageTx> Begin(Access access) override;

    class Connection;

private:
    SqliteStorage(std::string path, Durability durability);
    std::unique_ptr<Connection> openConnection();
    std::unique_ptr<Connection> acquire();
    void release(std::unique_ptr<Connection> connection);

    friend class SqliteTx;

    std::string path;
    Durability durability;
    std::mutex poolLock;
    std::vector<std::unique_ptr<Connection>> idle;
    std::mutex writerLock;
};

}  // namespace devserver
