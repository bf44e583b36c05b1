#include "host/store/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/store/detail/sqlite_connection.h"
#include "host/store/query_sql.h"

namespace host::store {
namespace {

using detail::Bind;
using detail::ColumnValue;
using detail::Connection;
using detail::EngineError;
using detail::kBusyTimeoutMs;
using detail::ReadColumn;
using detail::Statement;
using detail::TicketLock;

constexpr size_t kMaxIdleConnections = 16;  // pool size kept between sessions
constexpr size_t kMaxCachedCounts = 4096;   // search counts (and tables) kept, then emptied
constexpr size_t kMaxCountedInserts = 64;   // a session's own inserts counted one by one
// A database's planner statistics are gathered again once this many records were added since
// the last time and the database at least doubled (so the work stays linear in its growth).
constexpr int64_t kAnalyzeAfterInserts = 1000;

std::string TableName(int64_t id) { return "\"d" + std::to_string(id) + "\""; }
std::string IndexName(int64_t id, const std::string& column) {
  return "\"d" + std::to_string(id) + "_" + column + "\"";
}
std::string Quoted(const std::string& column) { return "\"" + column + "\""; }

class SqliteStore;
class SqliteSession;

class SqliteCursor : public Cursor {
 public:
  SqliteCursor(SqliteSession* session, Table table, CompiledQuery query);
  ~SqliteCursor() override;

  Status First(Row* row) override { return Start(/*forward=*/true, /*keyset=*/false, 0, row); }
  Status Last(Row* row) override { return Start(/*forward=*/false, /*keyset=*/false, 0, row); }
  Status Next(Row* row) override { return Step(/*forward=*/true, row); }
  Status Previous(Row* row) override { return Step(/*forward=*/false, row); }
  Status Skip(uint32_t n, Row* row) override;
  Status MoveTo(int64_t id, Row* row) override;
  Status Load(Row* row, size_t field) override;
  Status Count(int64_t* count) override;

  // Gives back the stepping statement (the session is about to write or end); the next move
  // starts again from the current record's keys.
  void Park() {
    live_.Release();
    live_forward_ = false;
    live_valid_ = false;
    live_row_ = 0;
  }

 private:
  Status Step(bool forward, Row* row);
  Status Start(bool forward, bool keyset, int64_t offset, Row* row);
  const std::string& Sql(bool forward, bool keyset);
  Status Fetch(Row* row);
  // Takes the identity and the order keys of the row stmt is on; the values now (eager) or
  // when they are asked for, while stmt stays on the row (then from the record by identity).
  void TakeRow(sqlite3_stmt* stmt, Row* row, bool eager);

  SqliteSession* session_;
  Table table_;
  CompiledQuery query_;
  std::string select_;  // SELECT ... FROM ... up to the condition
  std::string sql_[4];  // by forward * 2 + keyset, built when first needed

  bool positioned_ = false;
  std::vector<Value> keys_;  // the current record's order-key values
  Statement live_;           // stepping in one direction from the current record
  bool live_valid_ = false;
  bool live_forward_ = false;
  int64_t live_row_ = 0;  // the identity of the row live_ is on; 0 when it moved on
};

class SqliteStore : public Store {
 public:
  explicit SqliteStore(std::string file) : file_(std::move(file)) {}

  Status Init() {
    std::unique_ptr<Connection> c;
    Status s = Connection::Open(file_, &c);
    if (!s.ok()) return s;
    s = c->Exec(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS vyn_databases("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
        "  next_column INTEGER NOT NULL DEFAULT 1,"
        "  change_count INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS vyn_fields("
        "  database_id INTEGER NOT NULL,"
        "  position INTEGER NOT NULL,"
        "  name TEXT NOT NULL,"
        "  descriptor INTEGER NOT NULL,"
        "  column_name TEXT NOT NULL,"
        "  PRIMARY KEY(database_id, position));"
        "COMMIT;");
    if (!s.ok()) return s;
    ReturnConnection(std::move(c));
    return Status::Ok();
  }

  Status Begin(SessionKind kind, std::unique_ptr<Session>* session) override;

  std::unique_ptr<Connection> TakeConnection(Status* s) {
    {
      std::lock_guard<std::mutex> lock(pool_mutex_);
      while (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        if (c->generation == generation_) return c;
      }
    }
    std::unique_ptr<Connection> c;
    *s = Connection::Open(file_, &c);
    if (c) c->generation = generation();
    return c;
  }

  void ReturnConnection(std::unique_ptr<Connection> c) {
    // A connection still inside a transaction (its rollback failed) is not handed on.
    if (sqlite3_get_autocommit(c->db()) == 0) return;
    std::lock_guard<std::mutex> lock(pool_mutex_);
    // A connection planning with old statistics is closed: a new one loads the current ones.
    if (idle_.size() < kMaxIdleConnections && c->generation == generation_) {
      idle_.push_back(std::move(c));
    }
  }

  uint64_t generation() {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    return generation_;
  }

  // Records that a committed session added n records to a database; true when its statistics
  // are due. Called under the writer lock.
  bool NoteInserts(int64_t table_id, int64_t n) {
    auto& [added, analyzed_rows] = growth_[table_id];
    added += n;
    return added >= kAnalyzeAfterInserts && added >= analyzed_rows;
  }

  // The statistics of a database were gathered with this many records.
  uint64_t Analyzed(int64_t table_id, int64_t rows) {
    growth_[table_id] = {0, rows};
    std::lock_guard<std::mutex> lock(pool_mutex_);
    return ++generation_;
  }

  TicketLock& writer() { return writer_; }

  // Databases and their fields as last read, valid while the file's schema version is the same
  // (every change of a field list also changes a table, and so the schema version).
  bool LookupTable(const std::string& key, int64_t schema_version, Table* table) {
    std::lock_guard<std::mutex> lock(table_mutex_);
    auto it = tables_.find(key);
    if (it == tables_.end() || it->second.first != schema_version) return false;
    *table = it->second.second;
    return true;
  }
  void StoreTable(const std::string& key, int64_t schema_version, const Table& table) {
    std::lock_guard<std::mutex> lock(table_mutex_);
    if (tables_.size() >= kMaxCachedCounts) tables_.clear();
    tables_[key] = {schema_version, table};
  }

  bool LookupCount(const std::string& key, int64_t change, int64_t* count) {
    std::lock_guard<std::mutex> lock(count_mutex_);
    auto it = counts_.find(key);
    if (it == counts_.end() || it->second.first != change) return false;
    *count = it->second.second;
    return true;
  }
  void StoreCount(const std::string& key, int64_t change, int64_t count) {
    std::lock_guard<std::mutex> lock(count_mutex_);
    if (counts_.size() >= kMaxCachedCounts) counts_.clear();
    counts_[key] = {change, count};
  }

 private:
  std::string file_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  TicketLock writer_;
  std::mutex count_mutex_;
  std::unordered_map<std::string, std::pair<int64_t, int64_t>> counts_;
  uint64_t generation_ = 0;  // of the planner statistics; guarded by pool_mutex_
  std::mutex table_mutex_;
  std::unordered_map<std::string, std::pair<int64_t, Table>> tables_;
  // Per database: records added since its statistics were gathered, and how many it had then.
  // Guarded by the writer lock.
  std::unordered_map<int64_t, std::pair<int64_t, int64_t>> growth_;
};

class SqliteSession : public Session {
 public:
  SqliteSession(SqliteStore* store, std::unique_ptr<Connection> connection)
      : store_(store), c_(std::move(connection)) {}

  ~SqliteSession() override {
    if (active_) {
      ParkCursors();
      c_->Run("ROLLBACK", {});
      End();
    }
  }

  // A writer takes the write lock first; a reader's snapshot begins at its first read. See the
  // file comment of sqlite_store.h.
  Status Start(SessionKind kind) {
    if (kind == SessionKind::kWrite) {
      if (!store_->writer().TryLockFor(std::chrono::milliseconds(kBusyTimeoutMs))) {
        End();
        return Status::IoError("timed out waiting for other sessions");
      }
      locked_ = true;
    }
    Status s = c_->Run(kind == SessionKind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED", {});
    if (!s.ok()) {
      End();
      return s;
    }
    active_ = true;
    return Status::Ok();
  }

  bool writing() const override { return locked_; }
  bool changed() const override { return changed_any_; }

  Status Commit() override {
    if (!active_) return Status::IoError("session already ended");
    ParkCursors();
    Status s;
    if (stale_) {
      s = Status::Stale("the data this session read has changed");
    } else if (!locked_ && sqlite3_txn_state(c_->db(), "main") == SQLITE_TXN_WRITE) {
      // Every change becomes a writer first (BeginWrite); a reader's change that did not would
      // have skipped the check that its snapshot is current, so it is never kept.
      s = Status::IoError("a reading session changed data");
    } else {
      s = c_->Run("COMMIT", {});
    }
    if (!s.ok()) c_->Run("ROLLBACK", {});
    active_ = false;
    if (s.ok() && locked_) {
      // Still under the writer lock, so the statistics bookkeeping has one writer at a time.
      // The counts are keyed by the change count they hold for, so storing them is safe at any
      // time.
      for (const auto& [key, change, count] : counts_after_commit_) {
        store_->StoreCount(key, change, count);
      }
      UpdateStatistics();
    }
    End();
    return s;
  }

  Status OpenTable(std::string_view name, Table* table) override {
    Status s = FindTable(name, table);
    if (s.ok() || s.kind() != Status::Kind::kNotFound) return s;
    s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    schema_changed_ = true;
    s = Savepoint();
    if (!s.ok()) return s;
    s = c_->Run("INSERT INTO vyn_databases(name) VALUES(?)", {std::string(name)});
    if (s.ok()) {
      int64_t id = sqlite3_last_insert_rowid(c_->db());
      s = c_->Run("CREATE TABLE " + TableName(id) + "(\"id\" INTEGER PRIMARY KEY AUTOINCREMENT)",
                  {});
    }
    s = Finish(s);
    if (!s.ok()) return s;
    return FindTable(name, table);
  }

  Status DropTable(std::string_view name) override {
    Table table;
    Status s = FindTable(name, &table);
    if (!s.ok()) return s;
    s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    schema_changed_ = true;
    s = Savepoint();
    if (!s.ok()) return s;
    s = c_->Run("DROP TABLE " + TableName(table.id), {});
    if (s.ok()) s = c_->Run("DELETE FROM vyn_fields WHERE database_id=?", {table.id});
    if (s.ok()) s = c_->Run("DELETE FROM vyn_databases WHERE id=?", {table.id});
    return Finish(s);
  }

  Status AddField(Table* table, std::string_view name, uint32_t descriptor) override {
    if (name.empty()) return Status::Invalid("empty field name");
    if (EqualsIgnoreCase(name, kIdFieldName)) return Status::Exists("the record identity");
    for (const Field& f : table->fields) {
      if (EqualsIgnoreCase(f.name, name)) return Status::Exists("field exists");
    }
    Status s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    schema_changed_ = true;
    s = Savepoint();
    if (!s.ok()) return s;
    s = AddFieldSteps(*table, name, descriptor);
    s = Finish(s);
    if (!s.ok()) return s;
    std::string name_copy = table->name;
    return FindTable(name_copy, table);
  }

  Status DeleteField(Table* table, std::string_view name) override {
    const Field* field = nullptr;
    for (const Field& f : table->fields) {
      if (EqualsIgnoreCase(f.name, name)) field = &f;
    }
    if (field == nullptr) return Status::NotFound("no such field");
    Status s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    schema_changed_ = true;
    s = Savepoint();
    if (!s.ok()) return s;
    s = MarkChanged(table->id);
    if (s.ok()) s = c_->Run("DROP INDEX IF EXISTS " + IndexName(table->id, field->column), {});
    if (s.ok()) {
      s = c_->Run("ALTER TABLE " + TableName(table->id) + " DROP COLUMN " + Quoted(field->column),
                  {});
    }
    if (s.ok()) {
      s = c_->Run("DELETE FROM vyn_fields WHERE database_id=? AND column_name=?",
                  {table->id, field->column});
    }
    s = Finish(s);
    if (!s.ok()) return s;
    std::string name_copy = table->name;
    return FindTable(name_copy, table);
  }

  Status Insert(const Table& table, const std::vector<Value>& values, int64_t* id) override {
    if (values.size() != table.fields.size()) return Status::Invalid("value count");
    Status s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    s = MarkChanged(table.id, /*insert=*/true);
    if (!s.ok()) return s;
    std::string sql = "INSERT INTO " + TableName(table.id);
    if (table.fields.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string columns, marks;
      for (size_t i = 0; i < table.fields.size(); ++i) {
        if (i > 0) columns += ",", marks += ",";
        columns += Quoted(table.fields[i].column);
        marks += "?";
      }
      sql += "(" + columns + ") VALUES(" + marks + ")";
    }
    s = c_->Run(sql, values);
    if (!s.ok()) return s;
    *id = sqlite3_last_insert_rowid(c_->db());
    ++inserted_[table.id];
    auto only = insert_only_.find(table.id);
    if (only != insert_only_.end()) only->second.ids.push_back(*id);
    return Status::Ok();
  }

  Status Update(const Table& table, int64_t id, const std::vector<int>& changed,
                const std::vector<Value>& values) override {
    if (values.size() != table.fields.size()) return Status::Invalid("value count");
    Status s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    s = MarkChanged(table.id);
    if (!s.ok()) return s;
    std::string sql = "UPDATE " + TableName(table.id) + " SET ";
    std::vector<Value> params;
    for (size_t i = 0; i < changed.size(); ++i) {
      if (i > 0) sql += ",";
      sql += Quoted(table.fields[changed[i]].column) + "=?";
      params.push_back(values[changed[i]]);
    }
    if (changed.empty()) sql += "\"id\"=\"id\"";
    sql += " WHERE \"id\"=?";
    params.emplace_back(std::in_place_type<int64_t>, id);
    int changes = 0;
    s = c_->Run(sql, params, &changes);
    if (!s.ok()) return s;
    return changes == 0 ? Status::NotFound("no such record") : Status::Ok();
  }

  Status Delete(const Table& table, int64_t id) override {
    Status s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    s = MarkChanged(table.id);
    if (!s.ok()) return s;
    int changes = 0;
    s = c_->Run("DELETE FROM " + TableName(table.id) + " WHERE \"id\"=?", {id}, &changes);
    if (!s.ok()) return s;
    return changes == 0 ? Status::NotFound("no such record") : Status::Ok();
  }

  Status DeleteAll(const Table& table) override {
    Status s = BeginWrite();
    if (!s.ok()) return s;
    ParkCursors();
    s = MarkChanged(table.id);
    if (!s.ok()) return s;
    return c_->Run("DELETE FROM " + TableName(table.id), {});
  }

  Status CountRecords(const Table& table, int64_t* count) override {
    CompiledQuery all;
    return CountWhere(table, all, count);
  }

  Status NewCursor(const Table& table, const Query& query,
                   std::unique_ptr<Cursor>* cursor) override {
    CompiledQuery compiled;
    Status s = CompileQuery(query, table.fields, &compiled);
    if (!s.ok()) return s;
    *cursor = std::make_unique<SqliteCursor>(this, table, std::move(compiled));
    return Status::Ok();
  }

  // For cursors, which read records through it.
  Connection* connection() {
    read_records_ = true;
    return c_.get();
  }
  void Register(SqliteCursor* cursor) { cursors_.insert(cursor); }
  void Unregister(SqliteCursor* cursor) { cursors_.erase(cursor); }

  // The count of a condition; known again without counting while the database is unchanged.
  Status CountWhere(const Table& table, const CompiledQuery& query, int64_t* count) {
    *count = 0;
    read_records_ = true;
    // A session that wrote the database sees uncommitted records: its counts are its own.
    bool cacheable = changed_.count(table.id) == 0;
    std::string key;
    int64_t change = 0;
    if (cacheable) {
      auto known = change_counts_.find(table.id);
      if (known == change_counts_.end()) {
        Statement st;
        Status s = c_->Prepare("SELECT change_count FROM vyn_databases WHERE id=?", &st);
        if (!s.ok()) return s;
        sqlite3_bind_int64(st.get(), 1, table.id);
        if (sqlite3_step(st.get()) != SQLITE_ROW) return Status::NotFound("database is gone");
        known = change_counts_.emplace(table.id, sqlite3_column_int64(st.get(), 0)).first;
      }
      change = known->second;
      key = std::to_string(table.id) + ":" + query.cache_key;
      if (store_->LookupCount(key, change, count)) return Status::Ok();
    }
    auto only = cacheable ? insert_only_.end() : insert_only_.find(table.id);
    if (only != insert_only_.end() && !schema_changed_) {
      // Once this session commits, the database's change count is the one it read plus one, and
      // its records are those counted then plus the ones this session added.
      key = std::to_string(table.id) + ":" + query.cache_key;
      int64_t before = 0;
      if (only->second.ids.size() <= kMaxCountedInserts &&
          store_->LookupCount(key, only->second.base_change, &before)) {
        int64_t added = 0;
        // No id means every insert of this session failed (a unique clash): it added nothing,
        // and CountAmong without ids would count the whole table a second time.
        if (!only->second.ids.empty()) {
          Status s = CountAmong(table, query, only->second.ids, &added);
          if (!s.ok()) return s;
        }
        *count = before + added;
      } else {
        Status s = CountAmong(table, query, {}, count);
        if (!s.ok()) return s;
      }
      counts_after_commit_.push_back({key, only->second.base_change + 1, *count});
      return Status::Ok();
    }
    Status s = CountAmong(table, query, {}, count);
    if (!s.ok()) return s;
    if (cacheable) store_->StoreCount(key, change, *count);
    return Status::Ok();
  }

  // Counts the records matching query, among the given ids only when there are any.
  Status CountAmong(const Table& table, const CompiledQuery& query, const std::vector<int64_t>& ids,
                    int64_t* count) {
    std::string sql = "SELECT count(*) FROM " + TableName(table.id);
    std::string where = query.where;
    if (!ids.empty()) {
      std::string among = "\"id\" IN (";
      for (size_t i = 0; i < ids.size(); ++i) among += i == 0 ? "?" : ",?";
      among += ")";
      where = where.empty() ? among : among + " AND (" + where + ")";
    }
    if (!where.empty()) sql += " WHERE " + where;
    Statement st;
    Status s = c_->Prepare(sql, &st);
    if (!s.ok()) return s;
    int slot = 1;
    for (int64_t id : ids) sqlite3_bind_int64(st.get(), slot++, id);
    for (const Value& param : query.params) Bind(st.get(), slot++, param);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return EngineError(c_->db(), "count");
    *count = sqlite3_column_int64(st.get(), 0);
    return Status::Ok();
  }

 private:
  // Makes the session a writer before its first change. A reader waits for its turn among the
  // writers, then claims SQLite's write lock, which checks that its snapshot is still the
  // newest: a commit since, by any connection in any process, leaves it Stale for good.
  Status BeginWrite() {
    changed_any_ = true;
    if (stale_) return Status::Stale("the data this session read has changed");
    if (!active_) return Status::IoError("session already ended");
    if (locked_) return Status::Ok();
    if (!store_->writer().TryLockFor(std::chrono::milliseconds(kBusyTimeoutMs))) {
      return Status::IoError("timed out waiting for other sessions");
    }
    locked_ = true;
    // A reader that holds a snapshot cannot wait for the write lock (the busy handler is not
    // called then): when another process is writing, its snapshot is about to be old anyway.
    const bool had_snapshot = sqlite3_txn_state(c_->db(), "main") == SQLITE_TXN_READ;
    Statement claim;
    Status s = c_->Prepare("UPDATE vyn_databases SET change_count=change_count WHERE 0", &claim);
    if (!s.ok()) return s;
    int rc = sqlite3_step(claim.get());
    claim.Release();
    if (rc == SQLITE_DONE) return Status::Ok();
    if ((rc & 0xff) == SQLITE_BUSY && had_snapshot && !read_records_) return Restart();
    store_->writer().Unlock();
    locked_ = false;
    if ((rc & 0xff) != SQLITE_BUSY) return EngineError(c_->db(), "begin writing");
    if (!had_snapshot) return Status::IoError("timed out waiting for another process");
    // The snapshot stays open (reads go on seeing it) until the session ends; nothing of the
    // session can be committed any more.
    stale_ = true;
    return Status::Stale("the data this session read has changed");
  }

  // A stale reader that has read only databases and their field lists (opening a database to
  // add to it) gives its snapshot up and begins again as a writer, at the newest state. That is
  // sound when what it read then is still so: every change of a database or of a field list
  // also changes the file's schema version, so an unchanged version means that the tables the
  // session found (and the ones it did not) are the same in the new snapshot, and no decision
  // made on them is out of date. Change counts it noted are read again. Called under the writer
  // lock; gives it back on failure.
  Status Restart() {
    ParkCursors();
    c_->Run("ROLLBACK", {});
    Status s = c_->Run("BEGIN IMMEDIATE", {});
    int64_t version = -1;
    if (s.ok()) s = SchemaVersion(&version);
    if (s.ok() && schema_version_ >= 0 && version != schema_version_) {
      stale_ = true;
      s = Status::Stale("the databases this session read have changed");
    }
    if (!s.ok()) {
      store_->writer().Unlock();
      locked_ = false;
      if (!stale_) stale_ = true;  // its transaction is gone: nothing more of it may commit
      return s;
    }
    change_counts_.clear();
    return Status::Ok();
  }

  Status SchemaVersion(int64_t* version) {
    Statement st;
    Status s = c_->Prepare("PRAGMA schema_version", &st);
    if (!s.ok()) return s;
    if (sqlite3_step(st.get()) != SQLITE_ROW) return EngineError(c_->db(), "schema");
    *version = sqlite3_column_int64(st.get(), 0);
    return Status::Ok();
  }

  void End() {
    if (locked_) {
      store_->writer().Unlock();
      locked_ = false;
    }
    if (c_) store_->ReturnConnection(std::move(c_));
  }

  // Without statistics SQLite guesses which index of a search narrows it most, and may walk a
  // boolean's index through every record to find a few by name. So once a database has grown
  // enough, its statistics are gathered (still under the writer lock, after the commit) and
  // pooled connections reload them.
  void UpdateStatistics() {
    for (const auto& [table_id, n] : inserted_) {
      if (!store_->NoteInserts(table_id, n)) continue;
      std::string table = TableName(table_id);
      if (!c_->Exec(("ANALYZE " + table).c_str()).ok()) continue;
      Statement st;
      int64_t rows = 0;
      if (c_->Prepare("SELECT count(*) FROM " + table, &st).ok() &&
          sqlite3_step(st.get()) == SQLITE_ROW) {
        rows = sqlite3_column_int64(st.get(), 0);
      }
      st.Release();
      c_->generation = store_->Analyzed(table_id, rows);
    }
  }

  // Any write first gives back the cursors' stepping statements: SQLite refuses schema changes
  // while a statement is running, and rows changed under a running statement may be seen twice.
  void ParkCursors() {
    for (SqliteCursor* cursor : cursors_) cursor->Park();
  }

  // A multi-statement change is all or nothing inside the session.
  Status Savepoint() { return c_->Exec("SAVEPOINT vyn_step"); }
  Status Finish(Status s) {
    if (s.ok()) return c_->Exec("RELEASE vyn_step");
    c_->Exec("ROLLBACK TO vyn_step; RELEASE vyn_step");
    return s;
  }

  // Counts the session's first change of a database, so that cached counts of it expire.
  // A session whose first change of a database is an insert, and that goes on only inserting,
  // keeps the change count it found, so that counts cached for it stay usable (CountWhere).
  Status MarkChanged(int64_t table_id, bool insert = false) {
    // A count taken before this change would be wrong after the commit.
    const std::string prefix = std::to_string(table_id) + ":";
    std::erase_if(counts_after_commit_, [&prefix](const CountAfterCommit& c) {
      return c.key.compare(0, prefix.size(), prefix) == 0;
    });
    if (!changed_.insert(table_id).second) {
      if (!insert) insert_only_.erase(table_id);
      return Status::Ok();
    }
    if (insert) {
      Statement st;
      Status s = c_->Prepare("SELECT change_count FROM vyn_databases WHERE id=?", &st);
      if (!s.ok()) return s;
      sqlite3_bind_int64(st.get(), 1, table_id);
      if (sqlite3_step(st.get()) == SQLITE_ROW) {
        insert_only_[table_id] = InsertOnly{sqlite3_column_int64(st.get(), 0), {}};
      }
    }
    change_counts_.erase(table_id);
    return c_->Run("UPDATE vyn_databases SET change_count=change_count+1 WHERE id=?", {table_id});
  }

  // The database of that name, from the store's cache when the schema is unchanged.
  Status FindTable(std::string_view name, Table* table) {
    // A session that changed fields or databases reads its own, uncommitted ones.
    int64_t schema_version = -1;
    std::string key;
    if (!schema_changed_) {
      Status s = SchemaVersion(&schema_version);
      if (!s.ok()) return s;
      if (!locked_) schema_version_ = schema_version;
      key += AsciiLower(name);
      if (store_->LookupTable(key, schema_version, table)) return Status::Ok();
    }
    Table found;
    Status s = ReadTable(name, &found);
    if (!s.ok()) return s;
    if (!schema_changed_) store_->StoreTable(key, schema_version, found);
    *table = std::move(found);
    return Status::Ok();
  }

  // One statement reads the database and its fields; it also notes the change counter, which
  // stays as read until this session writes the database (the session reads one snapshot, and
  // a writer's snapshot is the newest).
  Status ReadTable(std::string_view name, Table* table) {
    Statement st;
    Status s = c_->Prepare(
        "SELECT d.id, d.name, d.change_count, f.name, f.descriptor, f.column_name "
        "FROM vyn_databases d LEFT JOIN vyn_fields f ON f.database_id = d.id "
        "WHERE d.name=? ORDER BY f.position",
        &st);
    if (!s.ok()) return s;
    sqlite3_bind_text64(st.get(), 1, name.data(), name.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    Table found;
    int rc;
    bool any = false;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      if (!any) {
        any = true;
        found.id = sqlite3_column_int64(st.get(), 0);
        found.name = std::get<std::string>(ColumnValue(st.get(), 1));
        if (changed_.count(found.id) == 0) {
          change_counts_[found.id] = sqlite3_column_int64(st.get(), 2);
        }
      }
      if (sqlite3_column_type(st.get(), 3) == SQLITE_NULL) continue;  // no fields yet
      Field f;
      f.name = std::get<std::string>(ColumnValue(st.get(), 3));
      f.descriptor = static_cast<uint32_t>(sqlite3_column_int64(st.get(), 4));
      f.column = std::get<std::string>(ColumnValue(st.get(), 5));
      found.fields.push_back(std::move(f));
    }
    if (rc != SQLITE_DONE) return EngineError(c_->db(), "find database");
    if (!any) return Status::NotFound("no such database");
    *table = std::move(found);
    return Status::Ok();
  }

  Status AddFieldSteps(const Table& table, std::string_view name, uint32_t descriptor) {
    Status s = MarkChanged(table.id);
    if (!s.ok()) return s;
    Statement st;
    s = c_->Prepare("SELECT next_column FROM vyn_databases WHERE id=?", &st);
    if (!s.ok()) return s;
    sqlite3_bind_int64(st.get(), 1, table.id);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return EngineError(c_->db(), "next column");
    int64_t number = sqlite3_column_int64(st.get(), 0);
    st.Release();
    Field field{std::string(name), descriptor, "c" + std::to_string(number)};
    const char* declaration = "";
    switch (StorageOf(descriptor)) {
      case Storage::kInteger: declaration = " INTEGER NOT NULL DEFAULT 0"; break;
      case Storage::kFloat: declaration = " REAL NOT NULL DEFAULT 0"; break;
      case Storage::kDecimal: declaration = " TEXT NOT NULL DEFAULT '0'"; break;
      case Storage::kText: declaration = " TEXT NOT NULL DEFAULT '' COLLATE NOCASE"; break;
    }
    s = c_->Run(
        "ALTER TABLE " + TableName(table.id) + " ADD COLUMN " + Quoted(field.column) + declaration,
        {});
    if (!s.ok()) return s;
    s = c_->Run(
        "INSERT INTO vyn_fields(database_id, position, name, descriptor, column_name) "
        "VALUES(?1, (SELECT coalesce(max(position), 0) + 1 FROM vyn_fields WHERE database_id=?1),"
        " ?2, ?3, ?4)",
        {table.id, field.name, static_cast<int64_t>(descriptor), field.column});
    if (!s.ok()) return s;
    s = c_->Run("UPDATE vyn_databases SET next_column=next_column+1 WHERE id=?", {table.id});
    if (!s.ok()) return s;
    uint32_t flags = VYN_FIELD_FLAGS(descriptor);
    if (flags & (VYN_FIELD_INDEXED | VYN_FIELD_UNIQUE)) {
      bool unique = (flags & VYN_FIELD_UNIQUE) != 0;
      s = c_->Run(std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      IndexName(table.id, field.column) + " ON " + TableName(table.id) + "(" +
                      ColumnExpression(field) + ")",
                  {});
    }
    return s;
  }

  SqliteStore* store_;
  std::unique_ptr<Connection> c_;
  bool locked_ = false;                                 // holds the writer lock: a writer
  bool active_ = false;                                 // inside its transaction
  bool stale_ = false;                                  // its snapshot was old at its first change
  bool changed_any_ = false;                            // a change was asked for (BeginWrite)
  bool read_records_ = false;                           // read records, counts or searches
  int64_t schema_version_ = -1;                         // as a reader found it; -1: not read
  bool schema_changed_ = false;                         // this session changed a field list
  std::unordered_set<int64_t> changed_;                 // databases this session wrote
  std::unordered_map<int64_t, int64_t> change_counts_;  // as read, of databases it did not
  std::unordered_map<int64_t, int64_t> inserted_;       // records added per database
  struct InsertOnly {
    int64_t base_change;       // the database's change count when this session began it
    std::vector<int64_t> ids;  // the records this session added
  };
  std::unordered_map<int64_t, InsertOnly> insert_only_;  // databases this session only added to
  struct CountAfterCommit {
    std::string key;
    int64_t change;
    int64_t count;
  };
  std::vector<CountAfterCommit> counts_after_commit_;  // stored once the session commits
  std::unordered_set<SqliteCursor*> cursors_;
};

Status SqliteStore::Begin(SessionKind kind, std::unique_ptr<Session>* session) {
  Status s;
  auto c = TakeConnection(&s);
  if (!s.ok()) return s;
  auto fresh = std::make_unique<SqliteSession>(this, std::move(c));
  s = fresh->Start(kind);
  if (!s.ok()) return s;
  *session = std::move(fresh);
  return Status::Ok();
}

SqliteCursor::SqliteCursor(SqliteSession* session, Table table, CompiledQuery query)
    : session_(session), table_(std::move(table)), query_(std::move(query)) {
  session_->Register(this);
  select_ = "SELECT \"id\"";
  for (const Field& f : table_.fields) select_ += "," + Quoted(f.column);
  for (const CompiledOrderKey& k : query_.order) select_ += "," + k.expression;
  select_ += " FROM " + TableName(table_.id);
}

SqliteCursor::~SqliteCursor() {
  live_.Release();
  session_->Unregister(this);
}

// The SQL of a move: forward or backward in the search's order, from the start or from after
// the current record's keys (a keyset, so that nothing before the current record is read), with
// an offset for skips.
const std::string& SqliteCursor::Sql(bool forward, bool keyset) {
  std::string& sql = sql_[(forward ? 2 : 0) + (keyset ? 1 : 0)];
  if (!sql.empty()) return sql;
  sql = select_;
  std::string condition = query_.where.empty() ? "" : "(" + query_.where + ")";
  if (keyset) {
    // (k1 > v1) OR (k1 = v1 AND k2 > v2) OR ..., with ">" turned for descending keys and for
    // moving backward. The last key is the identity, so the order is total.
    std::string after;
    for (size_t i = 0; i < query_.order.size(); ++i) {
      if (i > 0) after += " OR ";
      after += "(";
      for (size_t j = 0; j < i; ++j) after += query_.order[j].expression + "=? AND ";
      bool greater = forward != query_.order[i].descending;
      after += query_.order[i].expression + (greater ? ">?" : "<?");
      after += ")";
    }
    condition += (condition.empty() ? "(" : " AND (") + after + ")";
  }
  if (!condition.empty()) sql += " WHERE " + condition;
  sql += " ORDER BY ";
  for (size_t i = 0; i < query_.order.size(); ++i) {
    if (i > 0) sql += ",";
    bool descending = query_.order[i].descending != !forward;
    sql += query_.order[i].expression + (descending ? " DESC" : "");
  }
  sql += " LIMIT -1 OFFSET ?";
  return sql;
}

Status SqliteCursor::Start(bool forward, bool keyset, int64_t offset, Row* row) {
  Park();
  Statement st;
  Status s = session_->connection()->Prepare(Sql(forward, keyset), &st);
  if (!s.ok()) return s;
  int index = 1;
  for (const Value& v : query_.params) Bind(st.get(), index++, v);
  if (keyset) {
    for (size_t i = 0; i < query_.order.size(); ++i) {
      for (size_t j = 0; j <= i; ++j) Bind(st.get(), index++, keys_[j]);
    }
  }
  sqlite3_bind_int64(st.get(), index, offset);
  live_ = std::move(st);
  live_forward_ = forward;
  live_valid_ = true;
  return Fetch(row);
}

Status SqliteCursor::Fetch(Row* row) {
  live_row_ = 0;
  int rc = sqlite3_step(live_.get());
  if (rc == SQLITE_ROW) {
    TakeRow(live_.get(), row, /*eager=*/false);
    live_row_ = row->id;
    return Status::Ok();
  }
  Park();
  if (rc == SQLITE_DONE) return Status::NotFound("no such record");
  return EngineError(session_->connection()->db(), "move");
}

void SqliteCursor::TakeRow(sqlite3_stmt* stmt, Row* row, bool eager) {
  size_t n = table_.fields.size();
  row->id = sqlite3_column_int64(stmt, 0);
  row->values.resize(n);
  if (eager) {
    for (size_t i = 0; i < n; ++i) ReadColumn(stmt, static_cast<int>(i + 1), &row->values[i]);
    row->loaded.clear();
  } else {
    row->loaded.assign(n, 0);
  }
  keys_.resize(query_.order.size());
  for (size_t i = 0; i < keys_.size(); ++i) {
    ReadColumn(stmt, static_cast<int>(n + 1 + i), &keys_[i]);
  }
  positioned_ = true;
}

Status SqliteCursor::Load(Row* row, size_t field) {
  if (row->IsLoaded(field)) return Status::Ok();
  if (live_valid_ && live_row_ != 0 && live_row_ == row->id) {
    ReadColumn(live_.get(), static_cast<int>(field + 1), &row->values[field]);
    row->loaded[field] = 1;
    return Status::Ok();
  }
  // The statement has moved on (or given way to a write): read what is missing by identity.
  Statement st;
  Status s = session_->connection()->Prepare(select_ + " WHERE \"id\"=?", &st);
  if (!s.ok()) return s;
  sqlite3_bind_int64(st.get(), 1, row->id);
  int rc = sqlite3_step(st.get());
  if (rc == SQLITE_DONE) return Status::NotFound("the record is gone");
  if (rc != SQLITE_ROW) return EngineError(session_->connection()->db(), "load");
  for (size_t i = 0; i < row->values.size(); ++i) {
    if (!row->IsLoaded(i)) ReadColumn(st.get(), static_cast<int>(i + 1), &row->values[i]);
  }
  row->loaded.clear();
  return Status::Ok();
}

Status SqliteCursor::Step(bool forward, Row* row) {
  if (!positioned_) return Start(forward, /*keyset=*/false, 0, row);
  if (live_valid_ && live_forward_ == forward) return Fetch(row);
  return Start(forward, /*keyset=*/true, 0, row);
}

Status SqliteCursor::Skip(uint32_t n, Row* row) {
  if (n == 0) {
    if (!positioned_) return Status::NotFound("no current record");
    return MoveTo(std::get<int64_t>(keys_.back()), row);
  }
  // Unpositioned is before the first record: the n-th record is at offset n - 1.
  return Start(/*forward=*/true, /*keyset=*/positioned_, n - 1, row);
}

Status SqliteCursor::MoveTo(int64_t id, Row* row) {
  Park();
  std::string sql = select_ + " WHERE ";
  if (!query_.where.empty()) sql += "(" + query_.where + ") AND ";
  sql += "\"id\"=?";
  Statement st;
  Status s = session_->connection()->Prepare(sql, &st);
  if (!s.ok()) return s;
  int index = 1;
  for (const Value& v : query_.params) Bind(st.get(), index++, v);
  sqlite3_bind_int64(st.get(), index, id);
  int rc = sqlite3_step(st.get());
  if (rc == SQLITE_DONE) return Status::NotFound("no such record");
  if (rc != SQLITE_ROW) return EngineError(session_->connection()->db(), "move to");
  TakeRow(st.get(), row, /*eager=*/true);
  return Status::Ok();
}

Status SqliteCursor::Count(int64_t* count) { return session_->CountWhere(table_, query_, count); }

}  // namespace

Status OpenSqliteStore(const std::filesystem::path& file, std::unique_ptr<Store>* store) {
  auto opened = std::make_unique<SqliteStore>(file.string());
  Status s = opened->Init();
  if (!s.ok()) return s;
  *store = std::move(opened);
  return Status::Ok();
}

}  // namespace host::store
