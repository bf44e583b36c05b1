// The tags' database conventions: the cycle of calls around a tag's work, schema creation, the
// shared error reports, and the one builder of search expressions.
//
// A tag that keeps data does:
//
//   DatabaseCycle cycle(host);
//   VYNCode result = cycle.Begin("__VYNDB__GuestbookDB__", kFields, std::size(kFields));
//   if (result != VYN_OK) return result;   // already reported; the cycle cleans up
//   ... work with cycle.db() and cycle.handle() ...
//   return result;                         // the destructor closes and ends
//
// A tag that works on several databases, or on none for some requests, calls Start() and then
// Open() once per database; the cycle closes every database it opened, last first.
//
// Thread safety: a cycle belongs to one message.
#ifndef VYN_MODULE_DATABASE_H_
#define VYN_MODULE_DATABASE_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "module/database_bridge.h"
#include "module/host_bridge.h"

namespace module {

// One field of a schema, created in order when a database is new.
struct FieldDefinition {
  const char* name;
  uint32_t descriptor;  // VYN_FIELD_DESCRIPTOR(flags, type, length)
};

// The database name for a fixed name: "__VYNDB__" + name + "__".
VYNString DatabaseName(const VYNString& name);

class DatabaseCycle {
 public:
  explicit DatabaseCycle(const Host& host);
  ~DatabaseCycle();  // closes the database if open, then ends the system if started
  DatabaseCycle(const DatabaseCycle&) = delete;
  DatabaseCycle& operator=(const DatabaseCycle&) = delete;

  // Starts the database system (with the connection from the tag's odbcDataSource, odbcUsername
  // and odbcPassword when all three are non-empty), opens the database in open_mode and, when it
  // has no fields yet, creates them (close, open in the defining mode, add the fields, close,
  // open in open_mode). Returns 0, or VGen after reporting one of the shared errors; any open
  // or add that fails while the fields are made is "The database could not be created.".
  VYNCode Begin(const VYNString& database_name, const FieldDefinition* fields, uint32_t field_count,
                uint32_t open_mode = VYN_OPEN_NORMAL);

  // The two halves of Begin. Start starts the database system (0, or VGen after the report);
  // Open opens one more database, making its fields when it has none, and sets *handle to the
  // cycle's handle of it; the cycle closes it at the end.
  VYNCode Start();
  VYNCode Open(const VYNString& database_name, const FieldDefinition* fields, uint32_t field_count,
               DatabaseHandle** handle, uint32_t open_mode = VYN_OPEN_NORMAL);

  const DatabaseHost& db() const { return db_; }
  DatabaseHandle* handle() { return &handles_[0]; }  // the database Begin opened

 private:
  static constexpr uint32_t kMaxOpen = 4;

  VYNCode CreateSchema(const VYNString& database_name, const FieldDefinition* fields,
                       uint32_t field_count, uint32_t open_mode, uint32_t slot);
  VYNCode ReportNotCreated();

  const Host& host_;
  DatabaseHost db_;
  bool started_ = false;
  // One slot per database, in the order they were opened; a slot stays taken when its open
  // fails, so a failed cycle is simply ended.
  DatabaseHandle handles_[kMaxOpen] = {};
  bool open_[kMaxOpen] = {};
  uint32_t slots_used_ = 0;
};

// Builds search expressions in the host's query language. Values are always put in single quotes
// with every quote inside doubled, so a value can never end the comparison early.
class SearchExpression {
 public:
  // Field='value'; several comparisons are joined by " AND ".
  SearchExpression& Equals(const VYNString& field, const VYNString& value);
  // Field='1' or Field='0'.
  SearchExpression& FlagEquals(const VYNString& field, bool value);
  // Field<='value' and Field>='value', for ranges of a number field.
  SearchExpression& AtMost(const VYNString& field, const VYNString& value);
  SearchExpression& AtLeast(const VYNString& field, const VYNString& value);
  // The console's form: [" NOT "]Field = 'value'.
  SearchExpression& SpacedEquals(const VYNString& field, const VYNString& value, bool negated);
  // Appends " ORDER BY " + field, and " DESC" when descending.
  SearchExpression& OrderBy(const VYNString& field, bool descending = false);

  const VYNString& Text() const { return text_; }
  bool IsEmpty() const { return text_.IsEmpty(); }

  // The value in single quotes with every "'" doubled.
  static VYNString Quote(const VYNString& value);

 private:
  void Join();
  SearchExpression& Compare(const VYNString& field, const char* op, const VYNString& value);

  VYNString text_;
};

}  // namespace module

#endif  // VYN_MODULE_DATABASE_H_
