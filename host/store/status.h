// Status: the outcome of a store operation, as a cheap value.
//
// OK carries nothing; a failure carries its kind and a message for the host's log (SQL, paths and
// engine text stay in the message and never reach a page). The database services map each kind to
// a result code in one place (database_service.cc).
#ifndef VYN_HOST_STORE_STATUS_H_
#define VYN_HOST_STORE_STATUS_H_

#include <string>
#include <utility>

namespace host::store {

class Status {
 public:
  enum class Kind {
    kOk,
    kNotFound,      // no such database, field or record
    kInvalid,       // a bad argument: size, type tag, mode, name
    kQuerySyntax,   // a search expression that does not parse
    kQueryField,    // a search expression naming a field the database lacks
    kUnique,        // a unique field already holds the value
    kExists,        // a field of that name already exists
    kIoError,       // the engine failed: I/O, lock timeout, full disk, corruption
    kUnsupported,   // a data source kind this host cannot open
  };

  Status() = default;

  static Status OK() { return Status(); }
  static Status NotFound(std::string message) {
    return Status(Kind::kNotFound, std::move(message));
  }
  static Status Invalid(std::string message) { return Status(Kind::kInvalid, std::move(message)); }
  static Status QuerySyntax(std::string message) {
    return Status(Kind::kQuerySyntax, std::move(message));
  }
  static Status QueryField(std::string message) {
    return Status(Kind::kQueryField, std::move(message));
  }
  static Status Unique(std::string message) { return Status(Kind::kUnique, std::move(message)); }
  static Status Exists(std::string message) { return Status(Kind::kExists, std::move(message)); }
  static Status IoError(std::string message) { return Status(Kind::kIoError, std::move(message)); }
  static Status Unsupported(std::string message) {
    return Status(Kind::kUnsupported, std::move(message));
  }

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }

 private:
  Status(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_ = Kind::kOk;
  std::string message_;
};

}  // namespace host::store

#endif  // VYN_HOST_STORE_STATUS_H_
