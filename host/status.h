// Status: the outcome of an operation that can fail in an expected way.
//
// OK costs nothing (no message is held); failures come from the named factories and carry a
// message for the log. Callers test ok() or the kind. A Status is a plain value, safe to copy and
// to hand between threads.
#ifndef VYN_HOST_STATUS_H_
#define VYN_HOST_STATUS_H_

#include <string>
#include <string_view>
#include <utility>

namespace host {

class Status {
 public:
  enum class Kind {
    kOk,
    kNotFound,     // no such file, database, field or record
    kInvalid,      // a bad argument or malformed input
    kIoError,      // the system or the store's engine failed
    kRefused,      // not permitted (a path outside its folder, a header with a line break)
    kTooLarge,     // over a named limit
    kQuerySyntax,  // a search expression that does not parse
    kQueryField,   // a search expression naming a field the database lacks
    kUnique,       // a unique field already holds the value
    kExists,       // a field of that name already exists
    kUnsupported,  // a data source kind this host cannot open
    kNoSession,    // a database call outside a started database session
    kBadHandle,    // a database handle that is not open, or whose database was deleted
    kNoRecord,     // no current (or new) record to read, write or store
    kStale,        // a database session read data that changed before it wrote: it can never
                   // commit, and its work must be done again in a session that writes from
                   // its start
  };

  Status() = default;
  static Status Ok() { return Status(); }
  static Status NotFound(std::string_view msg) { return Status(Kind::kNotFound, msg); }
  static Status Invalid(std::string_view msg) { return Status(Kind::kInvalid, msg); }
  static Status IoError(std::string_view msg) { return Status(Kind::kIoError, msg); }
  static Status Refused(std::string_view msg) { return Status(Kind::kRefused, msg); }
  static Status TooLarge(std::string_view msg) { return Status(Kind::kTooLarge, msg); }
  static Status QuerySyntax(std::string_view msg) { return Status(Kind::kQuerySyntax, msg); }
  static Status QueryField(std::string_view msg) { return Status(Kind::kQueryField, msg); }
  static Status Unique(std::string_view msg) { return Status(Kind::kUnique, msg); }
  static Status Exists(std::string_view msg) { return Status(Kind::kExists, msg); }
  static Status Unsupported(std::string_view msg) { return Status(Kind::kUnsupported, msg); }
  static Status NoSession(std::string_view msg) { return Status(Kind::kNoSession, msg); }
  static Status BadHandle(std::string_view msg) { return Status(Kind::kBadHandle, msg); }
  static Status NoRecord(std::string_view msg) { return Status(Kind::kNoRecord, msg); }
  static Status Stale(std::string_view msg) { return Status(Kind::kStale, msg); }

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  bool IsNotFound() const { return kind_ == Kind::kNotFound; }
  bool IsInvalid() const { return kind_ == Kind::kInvalid; }
  bool IsRefused() const { return kind_ == Kind::kRefused; }
  bool IsTooLarge() const { return kind_ == Kind::kTooLarge; }
  bool IsStale() const { return kind_ == Kind::kStale; }
  const std::string& message() const { return message_; }
  std::string ToString() const { return ok() ? std::string("OK") : message_; }

 private:
  Status(Kind kind, std::string_view msg) : kind_(kind), message_(msg) {}

  Kind kind_ = Kind::kOk;
  std::string message_;
};

}  // namespace host

#endif  // VYN_HOST_STATUS_H_
