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
  enum class Kind { kOk, kNotFound, kInvalid, kIoError, kRefused, kTooLarge };

  Status() = default;
  static Status Ok() { return Status(); }
  static Status NotFound(std::string_view msg) { return Status(Kind::kNotFound, msg); }
  static Status Invalid(std::string_view msg) { return Status(Kind::kInvalid, msg); }
  static Status IoError(std::string_view msg) { return Status(Kind::kIoError, msg); }
  static Status Refused(std::string_view msg) { return Status(Kind::kRefused, msg); }
  static Status TooLarge(std::string_view msg) { return Status(Kind::kTooLarge, msg); }

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  bool IsNotFound() const { return kind_ == Kind::kNotFound; }
  bool IsInvalid() const { return kind_ == Kind::kInvalid; }
  bool IsRefused() const { return kind_ == Kind::kRefused; }
  bool IsTooLarge() const { return kind_ == Kind::kTooLarge; }
  const std::string& message() const { return message_; }
  std::string ToString() const { return ok() ? std::string("OK") : message_; }

 private:
  Status(Kind kind, std::string_view msg) : kind_(kind), message_(msg) {}

  Kind kind_ = Kind::kOk;
  std::string message_;
};

}  // namespace host

#endif  // VYN_HOST_STATUS_H_
