/*
 * Wraps one SQLite handle: it opens the handle in WAL mode, runs statements and lends prepared
 * statements from a cache keyed by their SQL. Prepare hands out a Statement that points back at
 * its connection and at the idle list for its SQL; Statement::Release gives it back through
 * Return, which resets it and pushes it onto that list, while borrowed_ and idle_statements_ count
 * the two sides. Bind, ColumnValue and ReadColumn convert between Value and SQLite's types, and
 * TicketLock lets waiters in first come, first served.
 */
#include "host/store/detail/sqlite_connection.h"

#include "host/waiting.h"

namespace host::store::detail {
namespace {

constexpr size_t kMaxCachedStatements = 512;  // idle ones per connection; then the cache empties

bool IsUniqueViolation(int rc) {
  // These are extended codes, which sqlite3_step returns only because Open turns extended result
  // codes on.
  return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY;
}

}  // namespace

Status EngineError(sqlite3* db, const char* what) {
  // sqlite3_errmsg reports the handle's latest error, so this belongs right after the failing
  // call.
  return Status::IoError(std::string(what) + ": " + sqlite3_errmsg(db));
}

void Bind(sqlite3_stmt* stmt, int index, const Value& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) {
    sqlite3_bind_int64(stmt, index, *n);
  } else if (const auto* d = std::get_if<double>(&value)) {
    sqlite3_bind_double(stmt, index, *d);
  } else {
    const std::string& s = std::get<std::string>(value);
    // SQLITE_STATIC: the string must stay alive and unchanged while the statement uses it; Return
    // clears the bindings before the statement is lent again.
    sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

Value ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    // NULL reads as an empty string.
    case SQLITE_NULL: return std::string();
    default: {
      // The blob pointer is taken before the byte count, and a zero-length value may give a null
      // pointer, hence the check below.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      int size = sqlite3_column_bytes(stmt, column);
      return std::string(bytes == nullptr ? "" : bytes, static_cast<size_t>(size));
    }
  }
}

void ReadColumn(sqlite3_stmt* stmt, int column, Value* value) {
  int type = sqlite3_column_type(stmt, column);
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    auto size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
    // Reuses the string already held in value, so its buffer carries over from row to row.
    if (auto* text = std::get_if<std::string>(value)) {
      text->assign(bytes == nullptr ? "" : bytes, size);
    } else {
      *value = std::string(bytes == nullptr ? "" : bytes, size);
    }
    return;
  }
  *value = ColumnValue(stmt, column);
}

void Statement::Release() {
  if (stmt_ == nullptr) return;
  owner_->Return(stmt_, home_);
  stmt_ = nullptr;
  home_ = nullptr;
  owner_ = nullptr;
}

Connection::~Connection() {
  for (auto& [sql, free] : cache_) {
    for (sqlite3_stmt* stmt : free) sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db_);
}

Status Connection::Open(const std::string& file, std::unique_ptr<Connection>* out) {
  sqlite3* db = nullptr;
  // NOMUTEX: a connection is never used by two threads at once.
  int rc = sqlite3_open_v2(
      file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before rc is checked, so the destructor closes the handle SQLite may return even from
  // a failed open.
  auto connection = std::unique_ptr<Connection>(new Connection(db));
  if (rc != SQLITE_OK) return EngineError(db, ("open " + file).c_str());
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // NORMAL is durable against a crash of the process in WAL mode; only a power failure may lose
  // the last commits.
  Status s = connection->Exec(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;");
  if (!s.ok()) return s;
  *out = std::move(connection);
  return Status::Ok();
}

Status Connection::Exec(const char* sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    Status s = Status::IoError(std::string(sql) + ": " + (message ? message : "failed"));
    sqlite3_free(message);
    return s;
  }
  return Status::Ok();
}

Status Connection::Prepare(const std::string& sql, Statement* out) {
  // One SQL text may own several statements when it is borrowed more than once at a time; each
  // newly prepared one joins the list when it is returned.
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    // Past the idle limit the cache empties before a new SQL text is added; lists that borrowed
    // statements point at survive, as DropCache explains.
    if (idle_statements_ >= kMaxCachedStatements) DropCache();
    it = cache_.emplace(sql, std::vector<sqlite3_stmt*>()).first;
  }
  if (!it->second.empty()) {
    *out = Statement(this, it->second.back(), &it->second);
    it->second.pop_back();
    --idle_statements_;
    ++borrowed_;
    return Status::Ok();
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) return EngineError(db_, "prepare");
  ++borrowed_;
  *out = Statement(this, stmt, &it->second);
  return Status::Ok();
}

void Connection::Return(sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>* home) {
  // After the reset and the cleared bindings, the next borrower starts before the first row with
  // no parameters left from this use.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  --borrowed_;
  home->push_back(stmt);
  ++idle_statements_;
}

Status Connection::Run(const std::string& sql, const std::vector<Value>& params, int* changes) {
  Statement st;
  Status s = Prepare(sql, &st);
  if (!s.ok()) return s;
  for (size_t i = 0; i < params.size(); ++i) Bind(st.get(), static_cast<int>(i + 1), params[i]);
  int rc = sqlite3_step(st.get());
  // SQLITE_ROW also counts as success: only the first step runs, so Run suits statements whose
  // rows are not read.
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    if (IsUniqueViolation(rc)) return Status::Unique("a unique field already holds the value");
    return EngineError(db_, "step");
  }
  // sqlite3_changes gives the rows changed by the latest INSERT, UPDATE or DELETE; Update and
  // Delete treat 0 as no such record.
  if (changes != nullptr) *changes = sqlite3_changes(db_);
  return Status::Ok();
}

// Forgets the idle statements. A borrowed statement still points at its list, so the lists
// themselves go only when nothing is borrowed.
void Connection::DropCache() {
  for (auto& [sql, free] : cache_) {
    for (sqlite3_stmt* stmt : free) sqlite3_finalize(stmt);
    free.clear();
  }
  idle_statements_ = 0;
  if (borrowed_ == 0) cache_.clear();
}

bool TicketLock::TryLockFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Tickets are served in order: each caller takes the next number and waits until serving_
  // reaches it.
  uint64_t ticket = next_++;
  if (serving_ != ticket) {
    lock.unlock();  // a page's thread hands its other connections over before it waits
    BeforeWaiting();
    lock.lock();
  }
  // The predicate is checked under mutex_, so a ticket either gets its turn or is recorded as
  // abandoned, never both.
  if (turn_.wait_for(lock, timeout, [&] { return serving_ == ticket; })) return true;
  // Unlock passes over abandoned tickets, so a caller that timed out does not hold up those behind
  // it.
  abandoned_.insert(ticket);
  return false;
}

void TicketLock::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++serving_;
  while (abandoned_.erase(serving_) > 0) ++serving_;
  turn_.notify_all();
}

}  // namespace host::store::detail
