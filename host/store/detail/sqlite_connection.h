// Inside the SQLite store: one connection with its cache of prepared statements, a borrowed
// statement, value binding, and the fair lock that orders sessions. Used only by sqlite_store.cc.
//
// A Connection belongs to one session (one thread) at a time; the pool in sqlite_store.cc hands
// it on. TicketLock is thread-safe.
#ifndef VYN_HOST_STORE_DETAIL_SQLITE_CONNECTION_H_
#define VYN_HOST_STORE_DETAIL_SQLITE_CONNECTION_H_

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/status.h"
#include "host/store/value.h"

namespace host::store::detail {

// Longest wait for another session's write lock, in this process or another.
inline constexpr int kBusyTimeoutMs = 10000;

Status EngineError(sqlite3* db, const char* what);

// Binds value as parameter index. A text is bound without a copy: it must outlive the
// statement's use (until the statement is reset).
void Bind(sqlite3_stmt* stmt, int index, const Value& value);
// The value of a result column (NULL reads as "").
Value ColumnValue(sqlite3_stmt* stmt, int column);
// Reads a result column into *value, reusing the text buffer it may already hold.
void ReadColumn(sqlite3_stmt* stmt, int column, Value* value);

class Connection;

// A prepared statement borrowed from a connection's cache; given back reset when destroyed.
class Statement {
 public:
  Statement() = default;
  Statement(Connection* owner, sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>* home)
      : owner_(owner), stmt_(stmt), home_(home) {}
  Statement(Statement&& other) noexcept { *this = std::move(other); }
  Statement& operator=(Statement&& other) noexcept {
    if (this != &other) {
      Release();
      owner_ = std::exchange(other.owner_, nullptr);
      stmt_ = std::exchange(other.stmt_, nullptr);
      home_ = std::exchange(other.home_, nullptr);
    }
    return *this;
  }
  ~Statement() { Release(); }

  sqlite3_stmt* get() const { return stmt_; }

  // Gives the statement back now.
  void Release();

 private:
  Connection* owner_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<sqlite3_stmt*>* home_ = nullptr;
};

class Connection {
 public:
  ~Connection();

  // Opens file in WAL mode (creating it when missing), with the busy timeout.
  static Status Open(const std::string& file, std::unique_ptr<Connection>* out);

  sqlite3* db() const { return db_; }

  // The generation of planner statistics this connection has loaded (see sqlite_store.cc).
  uint64_t generation = 0;

  // Runs SQL text without caching it (set-up, savepoints, ANALYZE).
  Status Exec(const char* sql);
  // Borrows a prepared statement for sql from the cache, preparing it when needed.
  Status Prepare(const std::string& sql, Statement* out);
  // Runs a statement that returns no rows; *changes gets the number of rows it changed.
  // A unique index refusing the row gives Unique.
  Status Run(const std::string& sql, const std::vector<Value>& params, int* changes = nullptr);

 private:
  friend class Statement;
  explicit Connection(sqlite3* db) : db_(db) {}

  void Return(sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>* home);
  void DropCache();

  sqlite3* db_;
  // Keyed by SQL text; node addresses are stable, so a borrowed statement knows its list.
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> cache_;
  size_t idle_statements_ = 0;
  size_t borrowed_ = 0;
};

// A fair lock: sessions of this process start in the order they asked. Released from any thread.
// A waiter that gives up leaves its ticket behind, and the ticket is skipped when its turn comes.
class TicketLock {
 public:
  bool TryLockFor(std::chrono::milliseconds timeout);
  void Unlock();

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t next_ = 0;
  uint64_t serving_ = 0;
  std::unordered_set<uint64_t> abandoned_;
};

}  // namespace host::store::detail

#endif  // VYN_HOST_STORE_DETAIL_SQLITE_CONNECTION_H_
