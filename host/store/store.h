// Store: the backend interface behind the database services.
//
// A Store is one data source (the embedded SQLite file, a named source of the configuration, and
// later a PostgreSQL server). It is shared by every thread and hands out Sessions. A Session is one
// transaction: everything done through it is seen whole by other sessions when Commit() succeeds,
// and not at all when the Session is destroyed without it. Sessions are isolated so that a read
// followed by a write of the same record never loses a concurrent update (each backend says how).
// A Session and its Cursors belong to one thread at a time; every Cursor must be destroyed before
// its Session.
//
// Most sessions only read, so a session may begin as a reader (SessionKind::kRead) and become a
// writer at its first change. When what it read has changed meanwhile, that change and every
// later call fail with Stale and the session can never commit: its caller discards whatever it
// did with what it read and does the work again in a session begun as a writer (kWrite), which
// never goes stale.
//
// Module databases appear as Tables: a name, the field list in creation order, and a number the
// backend uses for it. The databases of a message (database_service.h) are built on these
// operations; nothing here knows about slots or result codes.
#ifndef VYN_HOST_STORE_STORE_H_
#define VYN_HOST_STORE_STORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "host/store/query.h"
#include "host/store/value.h"

namespace host::store {

struct Table {
  int64_t id = 0;             // the backend's number for the database; never reused
  std::string name;           // as first created
  std::vector<Field> fields;  // creation order; a field's index is its position here
};

// One record: its identity and one stored value per field of its Table, in field order.
// A cursor fills a row lazily: values[i] holds the field's value only when loaded is empty or
// loaded[i] is set; Cursor::Load reads the others when they are asked for.
struct Row {
  int64_t id = 0;
  std::vector<Value> values;
  std::vector<uint8_t> loaded;  // empty: every value is there

  bool IsLoaded(size_t field) const { return loaded.empty() || loaded[field] != 0; }
};

// The records of one search, in the search's order, with a current position.
class Cursor {
 public:
  virtual ~Cursor() = default;

  // Each move fills *row on success (reusing its buffers). When there is no such record it
  // returns NotFound, leaves *row alone and the position where it was. Next() without a position
  // is First(); Previous() is Last().
  virtual Status First(Row* row) = 0;
  virtual Status Last(Row* row) = 0;
  virtual Status Next(Row* row) = 0;
  virtual Status Previous(Row* row) = 0;
  // Moves forward n records from the current one (from before the first when unpositioned).
  virtual Status Skip(uint32_t n, Row* row) = 0;
  // Moves to the matching record with this identity.
  virtual Status MoveTo(int64_t id, Row* row) = 0;
  // Loads a field of a row a move filled (from the record as it is now stored). NotFound when
  // the record is gone.
  virtual Status Load(Row* row, size_t field) = 0;
  // The number of matching records.
  virtual Status Count(int64_t* count) = 0;
};

enum class SessionKind {
  kRead,   // reads from a snapshot without waiting; its first change may find it Stale
  kWrite,  // waits for the other writers at its start; never Stale
};

class Session {
 public:
  // Destroying a session that was not committed rolls it back.
  virtual ~Session() = default;

  // True once the session is a writer (begun as one, or changed something). Callers that run
  // several sessions for one piece of work use it: after a writer commits, that work can no
  // longer be done again, so its later sessions begin as writers.
  virtual bool writing() const = 0;
  // True once the session changed data or tried to (even when that failed or found it Stale).
  // A writer that never changed anything reports false.
  virtual bool changed() const = 0;

  // Makes the session's changes durable and visible. The session is over either way; on failure
  // nothing of it remains.
  virtual Status Commit() = 0;

  // Opens the database of that name, creating it empty (no fields) when missing.
  virtual Status OpenTable(std::string_view name, Table* table) = 0;
  // Deletes a database and its records. NotFound when there is none.
  virtual Status DropTable(std::string_view name) = 0;
  // Adds a field at the end. Exists when the name is taken (ASCII case ignored); Unique when a
  // unique field cannot be added because records already share a value. Updates *table.
  virtual Status AddField(Table* table, std::string_view name, uint32_t descriptor) = 0;
  // Deletes a field and its values. NotFound when missing. Updates *table.
  virtual Status DeleteField(Table* table, std::string_view name) = 0;

  // REQUIRES: values has one stored-shape value per field (see ToStorage).
  virtual Status Insert(const Table& table, const std::vector<Value>& values, int64_t* id) = 0;
  // Writes the fields whose index is in changed. NotFound when the record is gone.
  virtual Status Update(const Table& table, int64_t id, const std::vector<int>& changed,
                        const std::vector<Value>& values) = 0;
  virtual Status Delete(const Table& table, int64_t id) = 0;
  virtual Status DeleteAll(const Table& table) = 0;
  virtual Status CountRecords(const Table& table, int64_t* count) = 0;

  // Compiles query against table's fields (QuerySyntax / QueryField on failure). The cursor
  // starts unpositioned. It sees the session's own later writes.
  virtual Status NewCursor(const Table& table, const Query& query,
                           std::unique_ptr<Cursor>* cursor) = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // Starts a session of that kind; a writer may wait for concurrent writers (bounded, then
  // IoError). Thread-safe.
  virtual Status Begin(SessionKind kind, std::unique_ptr<Session>* session) = 0;
};

}  // namespace host::store

#endif  // VYN_HOST_STORE_STORE_H_
