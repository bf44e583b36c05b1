// The module's databases as the host offers them: slot-free operations that return Status.
//
// A DatabaseService is made once per host process from the store configuration and is shared by
// every worker thread. Each module message (tag or action) that may use the databases gets its
// own Databases from NewDatabases(). The bridge (host/bridge/database_calls.h) decodes the
// module's database calls and makes them here; nothing in this layer knows about slots or result
// codes. A Databases is used by one thread at a time and is destroyed when the message ends,
// which ends any session the module left open, rolling it back.
//
// A session runs from the outermost Start() to its End(): a Start inside a started session joins
// it, and the End that matches the outermost Start commits. The store's transaction begins at the
// first operation that needs the data (sqlite_store.h describes sessions, locking and
// durability). A message's sessions begin as readers or writers as NewDatabases() was asked
// (store.h); once one of them has committed a change, the message's later sessions begin as
// writers, because a message that has changed data can no longer be run again. When a reading
// session finds at its first change that what it read has changed, that call and every later
// call of the message fail with Stale: nothing of it is committed, and the caller discards what
// the message did and runs it again with databases whose sessions begin as writers. Databases are
// reached through handles: numbers from Open(), never 0, valid until Close() or the session's end.
// Each handle keeps its own search, cursor and current record.
//
// Failures every operation may return besides those it names: NoSession (no session started),
// BadHandle (the handle is not open, or its database was deleted since), IoError (the engine
// failed; its text also goes to the configured log), Stale (above). Operations may throw
// std::bad_alloc.
#ifndef VYN_HOST_STORE_DATABASE_SERVICE_H_
#define VYN_HOST_STORE_DATABASE_SERVICE_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "host/store/store.h"
#include "host/store/value.h"

namespace host::store {

// A named data source of the configuration, chosen by a tag's odbcDataSource parameter.
struct DataSource {
  std::string name;      // matched as the tag writes it
  std::string kind;      // "sqlite" or "postgresql"
  std::string location;  // sqlite: database file; postgresql: connection string
};

struct StoreConfig {
  std::filesystem::path data_folder;     // the embedded store lives here; never inside the site
  std::vector<DataSource> data_sources;  // named sources; none means only the embedded store
  // Receives the text of engine failures (SQL, paths, the engine's message) for the host's log;
  // the module only ever sees a result code. May be empty. Called from any thread.
  std::function<void(const std::string&)> log;
};

// The forms in which the module reads a value.
enum class ValueForm {
  kText,      // the value's text (Value holds std::string)
  kSigned,    // a 32-bit signed number, clamped (Value holds int64_t)
  kUnsigned,  // a 32-bit unsigned number; negatives keep their 32-bit pattern (int64_t)
  kFloat,     // a double (Value holds double)
};

// Where a move goes from the current record of a handle's search.
enum class Direction { kFirst, kLast, kNext, kPrevious };

// The module's databases during one message.
class Databases {
 public:
  virtual ~Databases() = default;

  // Starts a session on a data source: "" is the embedded store, another name one of the
  // configuration's. NotFound: no such source; Unsupported: a kind this host cannot open;
  // IoError: the source could not be opened.
  virtual Status Start(std::string_view source) = 0;
  // Ends a session; the outermost End closes every handle and commits. NoSession without Start.
  virtual Status End() = 0;

  // Opens a database by name (ASCII case ignored), creating it empty when missing, and stores a
  // new handle in *handle. Invalid: an empty name.
  virtual Status Open(std::string_view name, uint32_t* handle) = 0;
  // Closes a handle, also one whose database was deleted.
  virtual Status Close(uint32_t handle) = 0;
  // Deletes a database, its fields and records; its open handles only close from then on.
  // Invalid: an empty name; NotFound: no such database.
  virtual Status DropDatabase(std::string_view name) = 0;
  // Ok when the handle can be used: the session and handle failures alone.
  virtual Status CheckHandle(uint32_t handle) = 0;
  // The database's name as first created.
  virtual Status DatabaseName(uint32_t handle, std::string* name) = 0;

  // Adds a field at the end; descriptor is kept exactly. Invalid: an empty name; Exists: the
  // name is taken (VYNIDFIELD included); Unique: records already share a value of a unique field.
  virtual Status AddField(uint32_t handle, std::string_view name, uint32_t descriptor) = 0;
  // Deletes a field and its values. NotFound when missing.
  virtual Status DeleteField(uint32_t handle, std::string_view name) = 0;
  virtual Status FieldCount(uint32_t handle, uint32_t* count) = 0;
  // NotFound when missing (*index is then 0).
  virtual Status FieldIndex(uint32_t handle, std::string_view name, uint32_t* index) = 0;
  // The field at a position: its name and descriptor. NotFound past the last field.
  virtual Status FieldInfo(uint32_t handle, uint32_t index, std::string* name,
                           uint32_t* descriptor) = 0;

  // Makes a new record, every field at its empty value, the handle's current record.
  virtual Status NewRecord(uint32_t handle) = 0;
  // Sets a field of the current (or new) record; the value is converted to the field's type.
  // NoRecord: none; NotFound: no such field; Invalid: the record identity.
  virtual Status SetValue(uint32_t handle, std::string_view field, const Value& value) = 0;
  // Reads a field (or VYNIDFIELD) of the current record in a form (see ValueForm).
  // NoRecord: none, or it was deleted meanwhile; NotFound: no such field.
  virtual Status GetValue(uint32_t handle, std::string_view field, ValueForm form,
                          Value* value) = 0;
  // Stores the new record, which stays current with its identity. NoRecord: no new record;
  // Unique: a unique field already holds one of its values.
  virtual Status AddRecord(uint32_t handle) = 0;
  // Stores the fields set since the current record was read. NoRecord: no stored record.
  virtual Status UpdateRecord(uint32_t handle) = 0;
  // Deletes a record by identity. NotFound when there is none.
  virtual Status DeleteRecord(uint32_t handle, int64_t id) = 0;
  virtual Status DeleteAll(uint32_t handle) = 0;
  virtual Status RecordCount(uint32_t handle, int64_t* count) = 0;

  // Replaces the handle's search (the empty expression is every record). QuerySyntax or
  // QueryField on failure, after which nothing matches until the next search succeeds.
  virtual Status Search(uint32_t handle, std::string_view expression) = 0;
  // Makes the search every record again.
  virtual Status ClearSearch(uint32_t handle) = 0;
  // The number of records the search matches (0 after a failed search).
  virtual Status SearchCount(uint32_t handle, int64_t* count) = 0;
  // Moves the current record. NotFound when there is no such record: the current record stays.
  // Next without a position is First, Previous is Last.
  virtual Status Move(uint32_t handle, Direction direction) = 0;
  // Moves to the matching record with this identity. NotFound when the search has none.
  virtual Status MoveTo(uint32_t handle, int64_t id) = 0;
  // Moves n records forward (0 stays). NotFound when the search ends first.
  virtual Status Skip(uint32_t handle, uint32_t n) = 0;

  // True once a call answered Stale: the message must be run again.
  virtual bool stale() const = 0;
  // True once a session of the message changed data or tried to (also when the change failed,
  // went Stale or was rolled back): the message is one that writes.
  virtual bool wrote() const = 0;
};

class DatabaseService {
 public:
  virtual ~DatabaseService() = default;

  // Opens the store described by config. On failure returns null and sets *error.
  static std::unique_ptr<DatabaseService> Open(const StoreConfig& config, std::string* error);

  // The databases of a new message, whose sessions begin as first says. Thread-safe.
  virtual std::unique_ptr<Databases> NewDatabases(SessionKind first) = 0;
};

}  // namespace host::store

#endif  // VYN_HOST_STORE_DATABASE_SERVICE_H_
